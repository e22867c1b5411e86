/*
 * Checks the generators of vertex-fetch routines, the small GPU programs that load vertex inputs
 * into vector registers. makeShader() builds a stage header by hand, a generator turns it into
 * dwords and a modifier for rsrc1, and the tests compare both with literal instructions or an
 * assembled routine. describe() gathers the same header into a build info, from which the last
 * test writes a routine and has a software wave run it. A buffer has to be sized before a
 * generator is called, because the generator writes through a bare pointer.
 */
#include "qev/gpu/fetch_shader.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>

#include "qev/host/gpu_wave.h"
#include "test_context.h"

namespace qev::gpu {
namespace {

using enum FetchMode;
using testing::ElementsAre;
using Inputs = std::vector<VertexInputSemantic>;

// The include pastes the dwords into the braces. They form the routine with its store code; the
// first 21 and the last two alone are the routine without it.
const Words kAssembled = {
#include "fetch_with_options.inc"
};

const Inputs kFiveInputs = {
    {7, 4, 3, 0}, {5, 8, 1, 0}, {6, 12, 2, 0}, {9, 16, 4, 0}, {7, 20, 1, 0}};
constexpr FetchMode kModes[] = {kVertex, kInstance, kInstanceStep0, kInstanceStep1, kInstance};
// One less than kModes has entries, so the fifth input has no mode of its own and falls back to
// the vertex index.
constexpr uint32_t kModeCount = 4;
// The position of a semantic in this table becomes its slot in the buffer table: 5, 6 and 7 go to
// slots 0, 1 and 2. A semantic that is not listed, such as 9, gets the slot after the last, 3.
constexpr uint32_t kRemap[] = {5, 6, 7};

// The register blocks differ in type between the stages but start with the same program registers,
// so a raw copy over their start serves them all. numInputs has to agree with the inputs appended.
template <typename Header>
TestShader<Header> makeShader(const Inputs& inputs, uint32_t rsrc1, uint32_t rsrc2,
                              const Slots& slots = {use(UsageType::kVertexBufferTable, 2)}) {
  TestShader<Header> shader(slots);
  const ProgramRegisters program = {0, 0, rsrc1, rsrc2};
  std::memcpy(&shader.header.registers, &program, sizeof(program));
  shader.header.numInputs = inputs.size();
  for (const VertexInputSemantic& input : inputs) {
    shader.append(input);
  }
  return shader;
}

// Eight user-data registers fill its one block. Of its two tables, the second counts.
TestShader<VsStageHeader> makeShaderWithOptions() {
  auto shader = makeShader<VsStageHeader>(
      kFiveInputs, 0, 8 << 1,
      {use(UsageType::kVertexBufferTable, 2), use(UsageType::kVertexBufferTable, 6)});
  // The low four bits name the register of the vertex offset, the next four that of the instance
  // offset: s4 and s5, as describe() passes them too.
  shader.header.fetchControl = 0x54;
  return shader;
}

// The result points into the header and kRemap instead of owning anything, so the header must
// outlive it.
FetchShaderBuildInfo describe(const VsStageHeader& header) {
  FetchShaderBuildInfo info;
  computeFetchShaderSize(&info, &header.registers, header.numInputs, kModes, kModeCount, 4, 5);
  info.slots = header.getInputUsageSlots().data();
  info.slotCount = header.getInputUsageSlots().size();
  info.inputs = header.getInputs().data();
  info.remapTable = kRemap;
  info.remapCount = std::size(kRemap);
  return info;
}

TEST(FetchShader, ThePlainRoutineOfATexturedQuad) {
  auto vs = makeShader<VsStageHeader>({{0, 4, 3, 0}, {1, 8, 2, 0}}, 0x2C0082, 0x10);
  Words routine(computeVsFetchShaderSize(&vs.header) / 4);
  uint32_t modifier = 0;
  generateVsFetchShaderDefault(routine.data(), &modifier, &vs.header);
  // Two loads take descriptors from the table at s2 into s8 and s12, behind the eight user-data
  // registers. After the wait, three components go into v4 and two into v8, both indexed by v0.
  // The last dword, behind the return, counts the inputs.
  EXPECT_THAT(routine, ElementsAre(0xC0840300, 0xC0860304, 0xBF8C007F, 0xE0082000, 0x80020400,
                                   0xE0042000, 0x80030800, 0xBF8C0000, 0xBE802000, 2));
  EXPECT_EQ(modifier, 0x80);

  // With all bits set beforehand, the cleared ones show what the modifier reaches: bits 6 to 9
  // become 2 and bits 24 and 25 become 1, the low bits of 0x12 and 5.
  vs.header.registers.program.rsrc1 = 0xFFFFFFFF;
  applyFetchShaderModifier(&vs.header.registers, makeFetchShaderModifier(0x12, 5));
  EXPECT_EQ(vs.header.registers.program.rsrc1, 0xFDFFFCBF);
}

TEST(FetchShader, WithoutInputsItOnlyReturns) {
  const auto es = makeShader<EsStageHeader>({}, 2 << 24 | 1 << 6, 0, {});
  Words routine(computeEsFetchShaderSize(&es.header) / 4);
  uint32_t modifier = 0;
  generateEsFetchShaderDefault(routine.data(), &modifier, &es.header);
  EXPECT_THAT(routine, ElementsAre(0xBF8C0000, 0xBE802000, 0));
  EXPECT_EQ(modifier, 2 << 24 | 1 << 6);
}

TEST(FetchShader, EqualsTheAssembledRoutineWithEveryOption) {
  const auto vs = makeShaderWithOptions();
  Words routine(computeVsFetchShaderSize(&vs.header) / 4);
  uint32_t modifier = 0;
  generateVsFetchShaderModesRemap(routine.data(), &modifier, &vs.header, kModes, kModeCount, kRemap,
                                  std::size(kRemap));
  // A mode table raises the vector count to 3, so that the instance index arrives in v3. The
  // second block of scalar registers makes room for descriptors from s8 on.
  EXPECT_EQ(modifier, 3 << 24 | 1 << 6);
  Words expected(kAssembled.begin(), kAssembled.begin() + 21);
  expected.insert(expected.end(), kAssembled.end() - 2, kAssembled.end());
  EXPECT_EQ(routine, expected);

  const FetchShaderBuildInfo info = describe(vs.header);
  // The store code goes in front of the return and the data word, which end up behind it, so the
  // finished routine is enlarged first. In the mask each bit stands for an input by position.
  routine.resize(routine.size() + fetchStoreExtraSize(0b111) / 4);
  appendFetchStoreCode(routine.data(), &info, numbered<Buffer>(0x1000).words.data(), 0b110);
  EXPECT_EQ(routine, kAssembled);
}

TEST(FetchShader, CountsTheRegistersThatTheHardwareInitialises) {
  // Bits 1 to 5 of rsrc2 count the user data and bit 0 adds one, so 0x11 gives 8 + 1. With all
  // bits set, the local stage has 31 + 1 = 32. The export stage adds its own one and two for bit
  // 7, making 35; the vertex stage adds three for bits 7 and 12 and four for bits 8 to 11, making
  // 39.
  const struct {
    uint32_t rsrc2, vertex, exported, local;
  } cases[] = {{0x10, 8, 9, 8},   {0x11, 9, 10, 9}, {0x80, 2, 3, 0},         {0x1000, 2, 1, 0},
               {0x1080, 3, 3, 0}, {0xD00, 3, 1, 0}, {0xFFFFFFFF, 39, 35, 32}};
  for (const auto& test : cases) {
    const ProgramRegisters block = {0, 0, 0, test.rsrc2};
    EXPECT_EQ(countVsInitSgprs(&block), test.vertex) << test.rsrc2;
    EXPECT_EQ(countEsInitSgprs(&block), test.exported) << test.rsrc2;
    EXPECT_EQ(countLsInitSgprs(&block), test.local) << test.rsrc2;
  }
}

// With eight user-data registers, the export stage's descriptors start a quad later. The local
// stage finds the stepped instance index in another register.
TEST(FetchShader, TheLocalAndExportStagesDifferInTheirRegisters) {
  const auto ls = makeShader<LsStageHeader>({{6, 4, 1, 0}}, 1 << 6, 0x10);
  const auto es = makeShader<EsStageHeader>({{6, 4, 1, 0}}, 1 << 6, 0x10);
  const FetchMode mode = kInstanceStep0;
  Words routine(7);
  uint32_t modifier = 0;
  const auto loads = [&] { return Words{routine[0], routine[3], routine[6], modifier}; };

  ASSERT_EQ(computeLsFetchShaderSize(&ls.header), 28);
  generateLsFetchShader(routine.data(), &modifier, &ls.header, &mode, 1);
  // Without a remap table the semantic itself is the slot: offset 0x18 is 24 dwords, or six
  // descriptors of four.
  EXPECT_THAT(loads(), ElementsAre(0xC0840318, 0x80020402, 1, 0x3000040));
  generateLsFetchShaderRemap(routine.data(), &modifier, &ls.header, kRemap, 3);
  // Semantic 6 is now found at position 1, hence offset 4, and the data word counts the three
  // remap entries instead of the one input.
  EXPECT_THAT(loads(), ElementsAre(0xC0840304, 0x80020400, 3, 0x40));
  generateEsFetchShaderModesRemap(routine.data(), &modifier, &es.header, &mode, 1, kRemap, 3);
  EXPECT_THAT(loads(), ElementsAre(0xC0860304, 0x80030401, 3, 0x3000040));
}

// The same input through the remaining variants. The local stage's descriptors start at s8 and go
// two at a time, the export stage's at s12 one at a time; s2 holds the table.
TEST(FetchShader, EveryVariantLoadsTheSlotThatItsTablesName) {
  const auto vs = makeShader<VsStageHeader>({{6, 4, 1, 0}}, 1 << 6, 0x10);
  const auto ls = makeShader<LsStageHeader>({{6, 4, 1, 0}}, 1 << 6, 0x10);
  const auto es = makeShader<EsStageHeader>({{6, 4, 1, 0}}, 1 << 6, 0x10);
  const FetchMode instance = kInstance;
  const FetchMode stepped = kInstanceStep1;
  constexpr uint32_t kRemapWithoutSix[] = {5, 7};
  Words routine(7);
  uint32_t modifier = 0;
  const struct {
    const char* variant;
    std::function<void()> generate;
    Words expected;  // the descriptor load, the buffer load, the data word and the modifier
  } cases[] = {
      {"local, plain",
       [&] { generateLsFetchShaderDefault(routine.data(), &modifier, &ls.header); },
       {0xC0840318, 0x80020400, 1, 0x40}},
      {"local, instance mode and remap",
       [&] {
         generateLsFetchShaderModesRemap(routine.data(), &modifier, &ls.header, &instance, 1,
                                         kRemap, 3);
       },
       {0xC0840304, 0x80020403, 3, 0x3000040}},
      {"export, second stepped mode",
       [&] { generateEsFetchShader(routine.data(), &modifier, &es.header, &stepped, 1); },
       {0xC0860318, 0x80030402, 1, 0x3000040}},
      {"export, a remap without the semantic",
       [&] {
         generateEsFetchShaderRemap(routine.data(), &modifier, &es.header, kRemapWithoutSix, 2);
       },
       {0xC0860308, 0x80030400, 2, 0x40}},
      {"vertex, remap",
       [&] { generateVsFetchShaderRemap(routine.data(), &modifier, &vs.header, kRemap, 3); },
       {0xC0840304, 0x80020400, 3, 0x40}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.variant);
    // Clears the previous variant's dwords, so that one left unwritten cannot pass.
    std::fill(routine.begin(), routine.end(), 0);
    test.generate();
    EXPECT_THAT(routine, ElementsAre(test.expected[0], 0xBF8C007F, 0xE0002000, test.expected[1],
                                     0xBF8C0000, 0xBE802000, test.expected[2]));
    EXPECT_EQ(modifier, test.expected[3]);
  }
}

// Fifteen user-data registers and the export stage's own one fill both blocks, so it needs a third
// and loads two descriptors at a time.
TEST(FetchShader, TheLocalAndExportBuildInfoComesFromTheirOwnRegisterCounts) {
  const ProgramRegisters block = {0, 0, 1 << 6, 15 << 1};
  FetchShaderBuildInfo info{};
  computeEsFetchShaderInfo(&info, &block, 5, kModes, kModeCount, 4, 0);
  // Five descriptor loads, one addition for the vertex offset and three waits, since five inputs
  // make three groups of two, take 36 bytes. The buffer loads take 40, and the last wait, the
  // return and the data word 12.
  EXPECT_EQ(std::tuple(info.size, info.stageKind, info.firstSgpr, info.loadsPerGroup),
            std::tuple(uint16_t{(5 + 1 + 3) * 4 + 40 + 12}, FetchStageKind::kVertexOrExport,
                       uint8_t{16}, uint8_t{2}));
  EXPECT_EQ(std::tuple(info.modifier, info.modeCount, info.vertexOffsetSgpr, info.remapCount),
            std::tuple(3U << 24 | 2U << 6, uint16_t{kModeCount}, uint8_t{4}, 0U));

  // Twelve leave the local stage one quad, and without a mode table it keeps its own vector count.
  const ProgramRegisters local = {0, 0, 2 << 24 | 1 << 6, 12 << 1};
  computeLsFetchShaderInfo(&info, &local, 5, nullptr, 0, 0, 0);
  EXPECT_EQ(
      std::tuple(info.size, info.stageKind, info.firstSgpr, info.loadsPerGroup),
      std::tuple(uint16_t{(5 + 5) * 4 + 40 + 12}, FetchStageKind::kLocal, uint8_t{12}, uint8_t{1}));
  EXPECT_EQ(info.modifier, 2U << 24 | 1U << 6);
}

TEST(FetchShader, FillsTheVectorRegistersAndStoresThemWhenRun) {
  struct Memory {
    uint32_t routine[64];
    // The routine returns through s0 and s1, which lead here, so the wave ends where a shader's
    // own code would go on.
    uint32_t endProgram;
    Buffer table[4];
    uint32_t elements[4][100][4];  // Each dword holds its own index.
    uint32_t stored[20][3];
  };
  const host::GpuMemory mapping(sizeof(Memory));
  Memory& memory = mapping.as<Memory>()[0];
  const std::span<uint32_t> elements =
      mapping.as<uint32_t>().subspan(offsetof(Memory, elements) / 4, 1600);
  std::iota(elements.begin(), elements.end(), 0);
  memory.endProgram = 0xBF810000;
  const auto format =
      DataFormat::buildWithDefaultSwizzle(SurfaceFormat::k32_32_32_32, ChannelType::kFloat);
  for (size_t slot = 0; slot < 4; ++slot) {
    memory.table[slot].initAsDataBuffer(gpuAddress(memory.elements[slot]), format, 100);
  }
  Buffer output;
  output.initAsFloatBuffer(gpuAddress(memory.stored), 12, 20);

  const auto vs = makeShaderWithOptions();
  const FetchShaderBuildInfo info = describe(vs.header);
  writeFetchShader(memory.routine, &info);
  appendFetchStoreCode(memory.routine, &info, output.words.data(), 0b110);

  const auto wave = std::make_unique<host::Wave>();
  wave->programCounter = gpuAddress(memory.routine);
  wave->activateLanes(2);
  wave->setScalarPair(0, gpuAddress(&memory.endProgram));
  wave->scalars[4] = 10;
  wave->scalars[5] = 20;
  wave->setScalarPair(6, gpuAddress(memory.table));
  // v0 to v3 hold 1 to 4 in lane 1. The offsets in s4 and s5 turn the vertex index 1 into 11 and
  // the instance index 4 into 24; the stepped indices in v1 and v2 get no offset.
  for (uint32_t index = 0; index < 4; ++index) {
    wave->vectors[index][1] = index + 1;
  }
  ASSERT_TRUE(host::runWave(*wave)) << testing::PrintToString(host::takeGpuFaults());

  // Lane 1 has vertex 11, instance 24, and the stepped instances 2 and 3.
  Words fetched;
  // v7 lies just behind the three components of the first input and must stay untouched.
  for (const uint32_t vgpr : {4, 5, 6, 7, 8, 12, 13, 16, 19, 20}) {
    fetched.push_back(wave->vectors[vgpr][1]);
  }
  // Each number is slot * 400 + element * 4 + component: 844 is slot 2, element 11, and 1212 is
  // slot 3, element 3.
  EXPECT_THAT(fetched, ElementsAre(844, 845, 846, 0, 96, 408, 409, 1212, 1215, 844));
  EXPECT_THAT(memory.stored[11], ElementsAre(96, 408, 409));
}

}  // namespace
}  // namespace qev::gpu
