// Segments, submission, render targets and conditional blocks, and the constant engine behind them.

#include <functional>

#include "qev/gpu/driver.h"
#include "qev/gpu/render_target.h"
#include "test_context.h"

namespace qev::gpu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Entry = host::GpuSubmission::Buffer;

// The most dwords that one window holds before the context has to open another. It is one dword
// short of 4 MiB.
constexpr uint32_t kWindow = 0xFFFFF;

class Context : public ContextTest {
 protected:
  // The pages stay untouched but for the packets' headers.
  void startLarge(const host::GpuMemory& draws, const host::GpuMemory& constants) {
    context.init(heap.data(), kRingEntries, draws.data(), draws.size(), constants.data(),
                 constants.size());
    engine.prefetchShaders = false;
  }

  // The value arrives when the GPU runs the packet, not at the call. The packet is five dwords
  // long, on which the window and block sizes below depend.
  void store(uint32_t index, uint32_t value) {
    context.writeData(gpuAddress(&data[index]), &value, 1, true);
  }

  host::GpuMemory dataMemory{4096};
  std::span<uint32_t> data = dataMemory.as<uint32_t>();
};

TEST_F(Context, AFreshFrameSubmitsOneEmptyEntry) {
  context.insertNop(4);
  context.closeSegment(true);
  context.reset();
  run();
  const Entry empty = {gpuAddress(drawMemory.data()), 0};
  EXPECT_THAT(host::lastGpuSubmission().drawBuffers, ElementsAre(empty));
  EXPECT_THAT(host::lastGpuSubmission().constantBuffers, IsEmpty());

  // The full variant passes a constant entry where run() passed none, and it is empty although a
  // NOP waits in the constant buffer.
  context.constantBuffer.insertNop(4);
  EXPECT_EQ(context.submitSegmentsFull(), 0);
  EXPECT_THAT(host::lastGpuSubmission().constantBuffers, ElementsAre(Entry{}));
  // Zero counts as an argument: the submission holds 0, not an empty optional.
  EXPECT_EQ(context.submitSegments(0), 0);
  EXPECT_EQ(host::lastGpuSubmission().argument, 0);
  EXPECT_TRUE(host::waitUntilGpuIdle());
}

TEST_F(Context, ReturnsTheDriversRefusal) {
  context.initCommandBuffers(drawMemory.data() + 2, 0, nullptr, 0);  // Misaligned.
  EXPECT_EQ(context.submit(), static_cast<int32_t>(0x80D11000));
}

TEST_F(Context, AtTheEndOfItsMemoryOnlyTheGameCanMakeRoom) {
  // The three odd bytes make no dword, so 2048 are usable. The NOP leaves two of them, and the
  // packet of three is dropped whole.
  start(8195, 8192);
  context.insertNop(2046);
  context.setUserData(ShaderStage::kPixel, 0, 1);
  EXPECT_EQ(context.cursor - context.begin, 2046);

  std::vector<std::pair<CommandBuffer*, uint32_t>> requests;
  context.userOutOfSpaceArg = &requests;
  // Gets the buffer that ran out and the dwords wanted. If it returns true, the write goes ahead
  // at the new cursor. For 2049 dwords it returns false, because even the emptied buffer holds
  // 2048.
  context.userOutOfSpace = [](GraphicsContext* self, CommandBuffer* buffer, uint32_t dwords,
                              void* argument) {
    static_cast<decltype(requests)*>(argument)->emplace_back(buffer, dwords);
    self->resetCommandBuffers();
    return dwords <= buffer->room();
  };
  context.setUserData(ShaderStage::kPixel, 0, 1);
  EXPECT_EQ(context.cursor - context.begin, 3);
  context.constantBuffer.insertNop(2049);
  EXPECT_THAT(requests, ElementsAre(testing::Pair(&context, 3),
                                    testing::Pair(&context.constantBuffer, 2049)));
}

TEST_F(Context, AFrameThatCrossesTheWindowsActsLikeAnUnbrokenOne) {
  const host::GpuMemory draws(16 << 20);
  const host::GpuMemory constants(16 << 20);
  const TestShader<PsStageHeader> ps({use(UsageType::kSamplerTable, 0)});
  Words seen;
  // Pixel user-data registers 0 and 1 hold the address of the sampler table at the time of the
  // draw. The first dword there is the draw's own number, so a table lost or mixed up at a cut
  // shows as a wrong value.
  const host::DrawObserver observer([&](std::span<const uint32_t> registers) {
    seen.push_back(*dwordsAt(registers[0x2C0C], registers[0x2C0D]));
  });

  // The cuts fall on each packet around a draw in turn.
  for (uint32_t room = 0; room < 48; room += 2) {
    SCOPED_TRACE(room);
    startLarge(draws, constants);
    bind(ps);
    for (uint32_t draw = 0; draw < 6; ++draw) {
      if (draw == 2) {
        // Leaves exactly as many dwords in the window as room says, so the packets that follow run
        // over its end. Draw 4 does the same on the constant side, and the two cuts make three
        // entries.
        context.insertNop(context.room() - room);
      } else if (draw == 4) {
        context.constantBuffer.insertNop(context.constantBuffer.room() - room);
      }
      const auto sampler = numbered<Sampler>(draw);
      engine.setSampler(ShaderStage::kPixel, 0, &sampler);
      engine.preDraw();
      context.drawIndex(3, 0, 0);
      engine.postDraw();
      context.insertNop(20);
    }
    run();
    EXPECT_THAT(std::exchange(seen, {}), ElementsAre(0, 1, 2, 3, 4, 5));
    EXPECT_EQ(host::lastGpuSubmission().drawBuffers.size(), 3);
  }
}

TEST_F(Context, SegmentsPairUpAndNoDrawSegmentIsEmpty) {
  const TestShader<PsStageHeader> ps({use(UsageType::kSamplerTable, 0)});
  const auto sampler = numbered<Sampler>(1);
  // Closing an empty draw segment puts a one-dword NOP into it, the four bytes of the first entry
  // below. Its constant partner stays empty.
  ASSERT_TRUE(context.closeSegment(false));
  bind(ps);
  engine.setSampler(ShaderStage::kPixel, 0, &sampler);
  commit();
  // begin stays at the start of the memory when a segment closes, so this count includes the first
  // segment's four bytes.
  const auto drawBytes = static_cast<uint32_t>(4 * (context.cursor - context.begin));
  ASSERT_TRUE(context.closeSegment(true));
  context.insertNop(3);
  run();

  const uint64_t draws = gpuAddress(drawMemory.data());
  EXPECT_THAT(
      host::lastGpuSubmission().drawBuffers,
      ElementsAre(Entry{draws, 4}, Entry{draws + 4, drawBytes - 4}, Entry{draws + drawBytes, 12}));
  EXPECT_THAT(host::lastGpuSubmission().constantBuffers,
              ElementsAre(Entry{}, Entry{gpuAddress(constantMemory.data()), 4 * 43}, Entry{}));

  context.insertNop(context.room());
  // The full segment needs no further dword to be closed. The one after it is empty and would need
  // its NOP, for which no room is left.
  EXPECT_TRUE(context.closeSegment(true));
  EXPECT_FALSE(context.closeSegment(true));
}

TEST_F(Context, TheSeventeenthOverflowIsRefused) {
  // Eighteen windows fit into 72 MiB, so it is not the memory that stops the last store.
  const host::GpuMemory draws(72 << 20);
  startLarge(draws, constantMemory);
  context.userOutOfSpace = [](GraphicsContext*, CommandBuffer*, uint32_t, void*) {
    ADD_FAILURE() << "asked before the end of the memory";
    return false;
  };
  for (uint32_t window = 1; window <= 17; ++window) {
    // With the five dwords of the store this fills the window exactly, and the next NOP overflows.
    // Seventeen windows take sixteen overflows, so the store of 18 would cause the seventeenth.
    context.insertNop(kWindow - 5);
    store(0, window);
    EXPECT_EQ(context.sizeInDwords, window * kWindow);
  }
  store(0, 18);
  run();
  EXPECT_EQ(data[0], 17);
  EXPECT_EQ(host::lastGpuSubmission().drawBuffers.size(), 17);

  context.reset();
  EXPECT_EQ(context.room(), kWindow);
  EXPECT_EQ(context.sizeInDwords, kWindow);
}

TEST_F(Context, GrantsOnlyWhatFitsTheNewWindow) {
  const host::GpuMemory draws(16 << 20);
  startLarge(draws, constantMemory);
  // More than a whole window can hold, so the request fails without closing the current segment.
  EXPECT_FALSE(context.reserve(kWindow + 1));
  EXPECT_EQ(context.cursor, context.begin);

  // The NOP that fills the empty segment takes one of the ten dwords that are left.
  context.initCommandBuffers(draws.data(), 4 * (kWindow + 5), constantMemory.data(), kBytes);
  context.insertNop(kWindow - 5);
  ASSERT_TRUE(context.closeSegment(false));
  EXPECT_FALSE(context.reserve(10));
  EXPECT_EQ(context.room(), 9);
}

TEST_F(Context, EachFlipEndsTheFrameWithItsMarkerBlock) {
  const FlipValues flip = {1, 2, 3, 0x400000005};
  const Words plain = {0x68750777, 0, 0, 0, 0, 0};
  // The label address 0x600000007 is split into its low half 7 and its high half 6, and the value
  // 8 follows.
  const Words label = {0x68750778, 7, 6, 8, 0, 0};
  const Words pair = {0x68750780, 0, 0, 0, 7, 8};
  const Words all = {0x68750781, 7, 6, 8, 5, 9};
  constexpr uint64_t kAddress = 0x600000007;
  const struct {
    std::function<int32_t()> submit;
    Words block;
    std::optional<uint64_t> argument;
  } cases[] = {
      {[&] { return context.submitAndFlip(flip); }, plain, {}},
      {[&] { return context.submitAndFlipWithArgument(42, flip); }, plain, 42},
      {[&] { return context.submitAndFlipWithLabel(flip, kAddress, 8); }, label, {}},
      {[&] { return context.submitAndFlipWithLabelAndArgument(42, flip, kAddress, 8); }, label, 42},
      {[&] { return context.submitAndFlipWithPair(flip, 7, 8); }, pair, {}},
      {[&] { return context.submitAndFlipWithPairAndArgument(42, flip, 7, 8); }, pair, 42},
      {[&] { return context.submitAndFlipWithBlock781(flip, 5, kAddress, 8, 9); }, all, {}},
      {[&] { return context.submitAndFlipWithBlock781AndArgument(42, flip, 5, kAddress, 8, 9); },
       all, 42},
  };
  for (const auto& test : cases) {
    context.reset();
    // Clears what the previous case wrote, so that a dword the marker block leaves out cannot
    // match by accident. These 64 dwords are the 256 bytes submitted.
    std::fill_n(context.begin, 64, 0);
    EXPECT_EQ(test.submit(), 0);
    ASSERT_TRUE(host::waitUntilGpuIdle());
    const host::GpuSubmission submission = host::lastGpuSubmission();
    EXPECT_EQ(Words(context.begin + 1, context.begin + 7), test.block);
    EXPECT_THAT(submission.drawBuffers, ElementsAre(Entry{gpuAddress(context.begin), 256}));
    EXPECT_EQ(submission.argument, test.argument);
    EXPECT_THAT(submission.flip, testing::Optional(ElementsAre(1, 2, 3, 0x400000005)));
  }
}

TEST_F(Context, AFastClearedTargetStandsInForItsMissingFmask) {
  RenderTarget bare = {};
  bare.words = {0x123400, 0x7F, 0x3FFF, 0, /*info=*/0x2028, /*attrib=*/13, 0, /*cmask=*/0x777};
  // The missing fmask is given the colour surface's own layout: the address from word 0 goes into
  // word 9, the slice from word 2 into word 10, and the pitch and tile mode are repeated higher up
  // in words 1 and 5.
  RenderTarget completed = bare;
  completed.words[1] = 0x7F0007F;
  completed.words[5] = 13 << 5 | 13;
  completed.words[9] = 0x123400;
  completed.words[10] = 0x3FFF;
  const auto expectWritten = [&](const RenderTarget* given, const RenderTarget* expected) {
    context.setRenderTarget(3, given);
    EXPECT_EQ(takeDrawPackets(),
              writtenBy([&](auto& out) { out.setRenderTargetRegisters(3, expected); }));
  };

  expectWritten(&bare, &completed);
  expectWritten(nullptr, nullptr);
  // Compressed, not fast-cleared, without a cmask, and with an fmask.
  for (const auto& [word, value] : {std::pair{4, 0x6028}, {4, 0x28}, {7, 0}, {9, 0x5500}}) {
    RenderTarget other = bare;
    other.words[word] = value;
    expectWritten(&other, &other);
  }
}

TEST_F(Context, AConditionalBlockRunsOnlyIfItsDwordIsSet) {
  data[1] = 1;
  for (const uint32_t condition : {0, 1}) {
    // A nonzero address opens a block that depends on the dword there, and 0 closes it. The stores
    // to 14 and 15 come after the close and run either way.
    context.markConditionalBlock(gpuAddress(&data[condition]));
    store(10 + condition, 5);
    store(12 + condition, 6);
    context.markConditionalBlock(0);
    store(14 + condition, 7);
  }
  // The number of dwords to skip, known only once the block is closed: two stores of five.
  EXPECT_EQ(context.begin[4], 10);
  run();
  EXPECT_THAT(data.subspan(10, 6), ElementsAre(0, 5, 0, 6, 7, 7));
}

TEST_F(Context, ClosingABlockThatNeverOpenedChangesNothing) {
  // Sixteen dwords: the opening packet takes five and the NOP seven.
  start(64, kBytes);
  context.markConditionalBlock(0);
  context.markConditionalBlock(gpuAddress(data.data()));
  context.markConditionalBlock(0);
  context.insertNop(7);
  const Words before(context.begin, context.cursor);
  context.markConditionalBlock(0);
  context.markConditionalBlock(gpuAddress(data.data()));  // Only four dwords are left.
  // The opening before it was refused, so this close must not reach back and change the length of
  // the earlier, finished block.
  context.markConditionalBlock(0);
  EXPECT_EQ(Words(context.begin, context.cursor), before);
}

// The stand-in's side of the handshake, with packets written by hand.
class ConstantEngine : public Context {
 protected:
  // Hands both buffers straight to the driver, so that the two engines run just the packets
  // written by hand.
  void runBoth() {
    void* const addresses[] = {context.begin, constants.begin};
    const uint32_t bytes[] = {static_cast<uint32_t>(4 * (context.cursor - context.begin)),
                              static_cast<uint32_t>(4 * (constants.cursor - constants.begin))};
    ASSERT_EQ(driverSubmitCommandBuffers(1, addresses, bytes, addresses + 1, bytes + 1), 0);
    ASSERT_TRUE(host::waitUntilGpuIdle());
  }

  ConstantCommandBuffer& constants = context.constantBuffer;
};

TEST_F(ConstantEngine, RunsAsFarAheadAsItsWaitsAllow) {
  for (uint32_t draw = 1; draw <= 5; ++draw) {
    // Lets the constant engine go on while it is less than three steps ahead. It dumps 1, 2 and 3
    // into the same dword before the first copy, which therefore reads 3. Each finished draw
    // allows one more dump, so the next copies read 4 and 5, and the last two find 5 again.
    constants.waitOnDeCounterDiff(3);
    constants.writeConstRamData(0xBFFC, &draw, 1);
    constants.dumpConstRam(gpuAddress(&data[0]), 0xBFFC, 1);
    constants.incrementCeCounter();
    context.waitOnCeCounter();
    context.copyMemory(gpuAddress(&data[draw]), gpuAddress(&data[0]), 4, true);
    context.incrementDeCounter();
  }
  runBoth();
  EXPECT_THAT(data.subspan(1, 5), ElementsAre(3, 4, 5, 5, 5));
}

TEST_F(ConstantEngine, ADeadlockAndAStrayPacketAreFaults) {
  // The lead can never be below zero, so the constant engine waits for good while the draw engine
  // waits for its counter. The second fault comes from a packet behind that wait, so the run goes
  // on once the deadlock is reported.
  constants.waitOnDeCounterDiff(0);
  constants.insertIndirectBuffer(gpuAddress(data.data()), 3);
  // Packet 0x76 sets shader registers, which belongs to the draw engine; here the constant engine
  // meets it in an indirect buffer.
  std::ranges::copy(Words{0xC0017600, 0x0C, 1}, data.begin());
  constants.incrementCeCounter();
  context.waitOnCeCounter();
  context.incrementDeCounter();
  runBoth();

  const auto withDetail = [](const char* text) {
    return testing::Field(&host::GpuFault::detail, testing::HasSubstr(text));
  };
  EXPECT_THAT(host::takeGpuFaults(),
              ElementsAre(withDetail("wait for each other"), withDetail("no packet 0x76")));
}

}  // namespace
}  // namespace qev::gpu
