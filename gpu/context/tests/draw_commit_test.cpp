// The packets that bindings and commits leave. binding_model_test.cpp checks their combined effect.

#include "test_context.h"

namespace qev::gpu {
namespace {

using enum ShaderStage;
using enum UsageType;
using testing::ElementsAre;
using testing::IsEmpty;

// These values stand in bits 8 to 15 of a packet's header: 0xC0108100 carries 0x81.
enum Opcode : uint32_t {
  kNop = 0x10,
  kDraw = 0x27,
  kSetShReg = 0x76,
  kWriteRam = 0x81,
  kDumpRam = 0x83,
  kIncrementCe = 0x84,
  kIncrementDe = 0x85,
  kWaitOnCe = 0x86,
  kWaitOnDe = 0x88,
};

const auto kTexture = numbered<Texture>(100);
const auto kOtherTexture = numbered<Texture>(200);
const auto kBuffer = numbered<Buffer>(300);
const auto kSamplerWords = numbered<Sampler>(400);

Words slice(const uint32_t* words, size_t first, size_t count) {
  return {words + first, words + first + count};
}

class DrawCommit : public ContextTest {
 protected:
  // The numbers, from 1, of those among `count` draws that keep their wait. Each dumps once.
  Words keptWaits(uint32_t count) {
    const TestShader<PsStageHeader> ps({use(kSamplerTable, 0)});
    bind(ps);
    Words kept;
    for (uint32_t draw = 1; draw <= count; ++draw) {
      engine.setSampler(kPixel, 0, &kSamplerWords);
      commit();
      // The RAM write comes first, so the second packet is the wait or, where that was left out,
      // the dump.
      if (opcodesOf(takeConstantPackets())[1] == kWaitOnDe) {
        kept.push_back(draw);
      }
    }
    // ps ends with this function, so the engine must not go on pointing at its header.
    engine.setPixelShader(nullptr, nullptr);
    return kept;
  }
};

// At full size a stage takes 32 * 128 + 32 * 16 + 16 * 16 + 16 * 32 + 320 = 5696 bytes, and 7
// stages with 16 entries make 637,952. The bytes of 0x09000A11 are 17, 10, 0 and 9, which round up
// to 24, 16, 0 and 16 slots.
TEST(EngineHeap, ShrinksWithTheRoundedSlotCounts) {
  EXPECT_EQ(ConstantUpdateEngine::computeHeapSize(16), 637952);
  EXPECT_EQ(ConstantUpdateEngine::computeRingSize(4, 0x09000A11),
            4 * 7 * (32 * 24 + 32 * 16 + 0 + 16 * 16 + 320));
}

// Follows three bindings to a draw. They leave RAM writes; preDraw adds a wait, dumps the two
// tables that the shader reads and points its registers at the copies. The sampler table is
// written but not dumped.
TEST_F(DrawCommit, DumpsChangedTablesBetweenTheCounters) {
  const TestShader<VsStageHeader> vs({use(kConstantBufferTable, 2), use(kResourceTable, 0)});
  bind(vs);
  forgetPackets();
  engine.setConstantBuffer(kVertex, 19, &kBuffer);
  engine.setTexture(kVertex, 9, &kTexture);
  engine.setSampler(kVertex, 0, &kSamplerWords);  // No table of these is read.
  engine.preDraw();
  context.drawIndex(3, 0, 0);
  engine.postDraw();

  // Stage 2 begins at byte 11,392 of the RAM, and 16 times as far into the heap.
  const uint64_t resources = gpuAddress(heap.data()) + 16 * 11392;
  // Resources, writable resources, samplers and vertex buffers come first in a stage: 4096 + 512 +
  // 256 + 512 = 5376 bytes.
  const uint64_t constants = resources + 16 * 5376;
  const auto packets = takeConstantPackets();
  ASSERT_THAT(opcodesOf(packets), ElementsAre(kWriteRam, kWriteRam, kWriteRam, kWaitOnDe, kDumpRam,
                                              kDumpRam, kIncrementCe));
  // Constant buffers 16 to 19 are written together, 16 * 16 = 256 bytes into their table and 16
  // dwords long. Texture 9 likewise brings slots 8 to 15, which are 64 dwords from byte 8 * 32 =
  // 256.
  EXPECT_THAT(slice(packets[0].data(), 0, 2), ElementsAre(0xC0108100, 11392 + 5376 + 256));
  EXPECT_THAT(slice(packets[1].data(), 0, 2), ElementsAre(0xC0408100, 11392 + 256));
  EXPECT_THAT(slice(packets[2].data(), 0, 2), ElementsAre(0xC0208100, 11392 + 4608));
  EXPECT_THAT(packets[3], ElementsAre(0xC0008800, 4));
  // A dump reaches to the highest bound slot: textures 0 to 9 at 8 dwords make 80, and so do
  // constant buffers 0 to 19 at 4.
  EXPECT_THAT(packets[4], ElementsAre(0xC0038300, 11392, 80, uint32_t(resources), resources >> 32));
  EXPECT_THAT(packets[5],
              ElementsAre(0xC0038300, 11392 + 5376, 80, uint32_t(constants), constants >> 32));
  const auto draws = takeDrawPackets();
  ASSERT_THAT(opcodesOf(draws),
              ElementsAre(kSetShReg, kSetShReg, kWaitOnCe, kDraw, kNop, kIncrementDe));
  EXPECT_THAT(draws[0], ElementsAre(0xC0027600, 0x4C, uint32_t(resources), resources >> 32));
  EXPECT_TRUE(engine.isConstantBufferUsed());

  commit();
  EXPECT_THAT(opcodesOf(takeConstantPackets()), ElementsAre(kNop));
  EXPECT_THAT(takeDrawPackets(), IsEmpty());
}

// The kept waits are 8 dumps apart, half of a 16-entry lap. After a reset the first dump waits
// again, and the next wait comes at the eighth rather than the ninth.
TEST_F(DrawCommit, KeepsTheWaitTwiceInEachLap) {
  EXPECT_THAT(keptWaits(19), ElementsAre(1, 9, 17));
  reset();
  EXPECT_THAT(keptWaits(25), ElementsAre(1, 8, 16, 24));
}

// While the bound vertex buffers lie in slots 0 to 7, the shader can read them from the payload of
// the RAM write itself, so there is no dump. Slot 8 lies outside that payload and makes the table
// need one.
TEST_F(DrawCommit, RegistersAndEightVertexBuffersNeedNoConstantEngine) {
  const TestShader<VsStageHeader> vs({use(kVertexBufferTable, 2), use(kConstantBuffer, 4, 3)});
  bind(vs);
  engine.setVertexBuffers(kVertex, 7, 1, &kBuffer);
  engine.setConstantBuffer(kVertex, 3, &kBuffer);
  commit();
  commit();
  EXPECT_THAT(opcodesOf(takeConstantPackets()), ElementsAre(kWriteRam, kWriteRam, kWaitOnDe, kNop));
  run();
  EXPECT_THAT(host::lastGpuSubmission().constantBuffers, IsEmpty());
  // The payload begins after the header and the RAM offset of the first packet, so this pointer
  // leads into the command buffer.
  EXPECT_EQ(userPointer(kVertex, 2), context.constantBuffer.begin + 2);
  EXPECT_EQ(userData(kVertex, 4, 4), wordsOf(kBuffer));

  engine.setVertexBuffers(kVertex, 8, 1, &kBuffer);
  commit();
  EXPECT_THAT(opcodesOf(takeConstantPackets()),
              ElementsAre(kWriteRam, kWaitOnDe, kDumpRam, kIncrementCe));
}

// Slots 1 and 0 share the first payload. The second write to slot 0 opens another, which carries
// slot 1 over, and the third replaces it there, so kOtherTexture remains in neither packet.
TEST_F(DrawCommit, ASecondWriteOpensAPayloadAndAThirdOverwritesIt) {
  const TestShader<PsStageHeader> ps({use(kResourceTable, 0)});
  bind(ps);
  engine.setTexture(kPixel, 1, &kTexture);
  engine.setTexture(kPixel, 0, &kTexture);
  engine.setTexture(kPixel, 0, &kOtherTexture);
  engine.setBuffer(kPixel, 0, &kBuffer);
  // The slot was not bound before, so clearing it adds no packet.
  engine.setTexture(kPixel, 100, nullptr);
  commit();

  const auto packets = takeConstantPackets();
  ASSERT_THAT(opcodesOf(packets),
              ElementsAre(kWriteRam, kWriteRam, kWaitOnDe, kDumpRam, kIncrementCe));
  EXPECT_EQ(slice(packets[0].data(), 2, 8), wordsOf(kTexture));
  EXPECT_THAT(slice(packets[1].data(), 2, 8), ElementsAre(300, 301, 302, 303, 0, 0, 0, 0));
  EXPECT_EQ(slice(packets[1].data(), 10, 8), wordsOf(kTexture));
}

TEST_F(DrawCommit, ARefusedPayloadReadsAsZerosAndSparesTheOtherSlots) {
  const TestShader<PsStageHeader> ps({use(kConstantBuffer, 0, 0), use(kConstantBuffer, 4, 1),
                                      use(kSampler, 8), use(kVertexBufferTable, 12)});
  bind(ps);
  const Buffer buffers[] = {kBuffer, kBuffer};
  engine.setConstantBuffers(kPixel, 0, 2, buffers);
  engine.setVertexBuffers(kPixel, 0, 2, buffers);
  commit();
  context.constantBuffer.insertNop(context.constantBuffer.room());
  // Copied now and compared at the end, to show that payloads refused for lack of room left the
  // tail of the full buffer alone.
  const std::array before = {context.constantBuffer.end[-2], context.constantBuffer.end[-1]};

  engine.setConstantBuffer(kPixel, 0, &kBuffer);
  engine.setSampler(kPixel, 0, &kSamplerWords);
  engine.setVertexBuffers(kPixel, 0, 1, &kBuffer);
  engine.relocateAllPayloads(context.constantBuffer.end);
  commit();
  run();
  // Constant buffer 0 and the sampler were rewritten without room and read as zeros; constant
  // buffer 1 was not rewritten and keeps its words.
  EXPECT_THAT(userData(kPixel, 0, 12), ElementsAre(0, 0, 0, 0, 300, 301, 302, 303, 0, 0, 0, 0));
  EXPECT_EQ(slice(userPointer(kPixel, 12), 4, 4), wordsOf(kBuffer));
  EXPECT_THAT(slice(context.constantBuffer.end - 2, 0, 2), testing::ElementsAreArray(before));
}

TEST_F(DrawCommit, TheExtendedTableIsRenewedOnlyForWhatItHolds) {
  const TestShader<PsStageHeader> ps(
      {use(kResource, 20, 5, 1), use(kExtendedTable, 0), use(kSampler, 4)});
  bind(ps);
  engine.setTexture(kPixel, 5, &kTexture);
  commit();
  run();
  uint32_t* const table = userPointer(kPixel, 0);
  // Register 20 is dword 4 of the table and the resource takes 8 dwords, so the table needs 12.
  EXPECT_EQ(engine.stages[kPixel].shader.extendedDwords, 12);
  EXPECT_EQ(slice(table, 4, 8), wordsOf(kTexture));

  // Neither change concerns the table: the sampler sits in registers, and the shader does not read
  // texture 4.
  engine.setSampler(kPixel, 0, &kSamplerWords);
  engine.setTexture(kPixel, 4, &kOtherTexture);
  commit();
  run();
  EXPECT_EQ(userPointer(kPixel, 0), table);

  // Room for the sampler's registers, but not for another table.
  engine.setTexture(kPixel, 5, &kOtherTexture);
  context.insertNop(context.room() - 12);
  commit();
  run();
  // When a new table does not fit, the old one stays in use with its old texture.
  EXPECT_EQ(userPointer(kPixel, 0), table);
  EXPECT_EQ(slice(table, 4, 8), wordsOf(kTexture));
}

TEST_F(DrawCommit, ALayoutHoldsAsManySlotsAsAHeaderCan) {
  Slots slots(254, use(kUserWord, 1));
  slots.push_back(use(kGlobalTable, 2));
  const TestShader<PsStageHeader> ps(slots);
  engine.setGlobalResourceTableAddress(0x500000006);
  engine.updateStageUserWord(kPixel, 0, 7);
  bind(ps);
  forgetPackets();
  commit();
  // One packet for each of the 254 user words and one for the table pointer, whose low dword, 6,
  // and high dword, 5, are read back below.
  EXPECT_EQ(takeDrawPackets().size(), 255);
  run();
  EXPECT_THAT(userData(kPixel, 1, 3), ElementsAre(7, 6, 5));
}

// The user table is set before the shader is bound, and the shader is bound again once the table
// is cleared. A texture bound in between is hidden by the table but remembered, so the second run
// finds it.
TEST_F(DrawCommit, AUserTableReplacesTheBindingsOfItsKind) {
  const Texture table[] = {kTexture, kOtherTexture};
  const TestShader<PsStageHeader> ps({use(kResourceTable, 0), use(kResource, 4, 1, 1)});
  engine.stages[kPixel].kinds[ResourceKind::kResource].userTable = gpuAddress(table);
  bind(ps);
  engine.setTexture(kPixel, 1, &kTexture);
  commit();
  run();
  EXPECT_FALSE(engine.isConstantBufferUsed());
  EXPECT_EQ(userPointer(kPixel, 0), table[0].words.data());
  EXPECT_EQ(userData(kPixel, 4, 8), wordsOf(kOtherTexture));

  engine.clearUserTablePointers();
  bind(ps);
  commit();
  run();
  EXPECT_EQ(userData(kPixel, 4, 8), wordsOf(kTexture));
}

TEST_F(DrawCommit, NoLaterDrawDependsOnRelocatedMemory) {
  const TestShader<VsStageHeader> vs({use(kVertexBufferTable, 0)});
  bind(vs);
  engine.setVertexBuffers(kVertex, 0, 1, &kBuffer);
  commit();
  uint32_t* const limit = context.constantBuffer.cursor;
  // Neither call has anything to move: no payload lies before begin, and the pixel stage has none.
  engine.relocatePayloads(kVertex, context.constantBuffer.begin);
  engine.relocatePayloads(kPixel, limit);
  EXPECT_EQ(context.constantBuffer.cursor, limit);

  engine.relocatePayloads(kVertex, limit);
  // A pointer that still led to the old payload would now read zeros.
  std::fill(context.constantBuffer.begin, limit, 0);
  commit();
  run();
  EXPECT_EQ(slice(userPointer(kVertex, 0), 0, 4), wordsOf(kBuffer));
}

// Descriptor 11 lands at dword 11 * 4 = 44 of 48, and the unset entries are written as zeros. The
// expected packets hold one write although there are two commits.
TEST_F(DrawCommit, WritesTheGlobalTableOnceAfterAChange) {
  engine.setGlobalResourceTableAddress(0x1234500);
  engine.setGlobalDescriptor(11, &kBuffer);
  commit();
  commit();
  EXPECT_EQ(takeDrawPackets(), writtenBy([](DrawCommandBuffer& commands) {
              uint32_t table[48] = {};
              std::ranges::copy(kBuffer.words, table + 44);
              commands.writeDataToMemory(0x1234500, table, 48, CachePolicy::kLru, true);
              commands.flushAndInvalidateCaches(0, 0x8000000, true);
            }));
}

// A control word of 32 is the default flag alone. The export with semantic 9 has parameter 3, so
// the second input becomes 3, while semantic 15 finds no export and stays 32.
TEST_F(DrawCommit, PairsPixelInputsWithExportsAfterAShaderChange) {
  TestShader<PsStageHeader> ps;
  ps.header.numInputs = 2;
  ps.append(std::array{InterpolantSemantic{15, 0}, InterpolantSemantic{9, 0}});
  TestShader<VsStageHeader> vs;
  vs.header.numExports = 1;
  vs.append(InterpolantSemantic{9, 3});
  const auto controlsAtNextDraw = [&] {
    forgetPackets();
    commit();
    const auto packets = takeDrawPackets();
    return packets.empty() ? Words() : Words(packets[0].begin() + 2, packets[0].end());
  };

  bind(ps);
  EXPECT_THAT(controlsAtNextDraw(), ElementsAre(32, 32));
  bind(vs);
  EXPECT_THAT(controlsAtNextDraw(), ElementsAre(32, 3));
  EXPECT_THAT(controlsAtNextDraw(), IsEmpty());

  const uint32_t custom[] = {5, 6};
  bind(ps);
  // The override replaces the pairing at the next commit, and binding vs again brings the computed
  // words back.
  engine.pixelInputOverride = custom;
  EXPECT_THAT(controlsAtNextDraw(), ElementsAre(5, 6));
  bind(vs);
  EXPECT_THAT(controlsAtNextDraw(), ElementsAre(32, 3));
}

TEST_F(DrawCommit, PrefetchesTheChangedProgramsOfActiveStages) {
  TestShader<VsStageHeader> vs;
  vs.header.common.sizeAndSlots = 188;
  vs.header.registers.program.addressLow = 0x12345678;
  TestShader<EsStageHeader> es;
  es.header.common.sizeAndSlots = 64;
  es.header.registers.addressLow = 0x77;
  context.init(heap.data(), kRingEntries, drawMemory.data(), kBytes, constantMemory.data(), kBytes);
  bind(vs);
  engine.setEsShader(&es.header, 0, 0, nullptr, engine.prepareLayout(kExport, &es.header));
  forgetPackets();

  // Both programs are bound, but the export program waits until its stage is active. The vertex
  // program is not fetched twice. The addresses are the register values times 256, so 0x77 gives
  // 0x7700.
  commit();
  EXPECT_EQ(takeDrawPackets(), writtenBy([](auto& out) { out.prefetchIntoL2(0x1234567800, 188); }));
  engine.activeStages = 0xB0;
  commit();
  EXPECT_EQ(takeDrawPackets(), writtenBy([](auto& out) { out.prefetchIntoL2(0x7700, 64); }));
}

// The shader had texture 0 in its registers, so a layout that outlived the reset would write them
// at this commit.
TEST_F(DrawCommit, AResetForgetsTheShadersAndTheirSlots) {
  const TestShader<PsStageHeader> ps({use(kResource, 0, 0, 1)});
  bind(ps);
  reset();
  engine.setTexture(kPixel, 0, &kTexture);
  commit();
  EXPECT_THAT(takeDrawPackets(), IsEmpty());
}

}  // namespace
}  // namespace qev::gpu
