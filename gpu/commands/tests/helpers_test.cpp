// The viewport and sample helpers, the size estimates, stage sizing and the way to the driver.

#include <gmock/gmock.h>

#include <array>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <thread>

#include "qev/gpu/command_sizes.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/sample_patterns.h"
#include "qev/gpu/screen_viewport.h"
#include "qev/gpu/shader_binary_builder.h"
#include "qev/gpu/stage_sizing.h"
#include "qev/host/faults.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "writer_table.h"

namespace qev::gpu::test {
namespace {

using testing::ElementsAre;
using Commands = PoisonedBuffer<DrawCommandBuffer>;
using Words = std::vector<uint32_t>;

uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

TEST(ScreenViewport, OfAWholeScreen) {
  Commands commands;
  setupScreenViewport(&commands, 0, 0, 1920, 1080, 0.5f, 0.25f);
  // These bits are 32767.99609375, just below 32768, where the guard band ends. Vertically the
  // centre at 540 is 33.75 units of 16 pixels, which becomes 32, or 512 pixels. The lower edge
  // then lies at 1080 - 512 = 568, and the factor is the room left beyond it, divided by half the
  // height.
  const float top = std::bit_cast<float>(0x46FFFFFE);
  // clang-format off
  EXPECT_EQ(commands.written(), Words({
      0xC0026900, 0x0B4, bits(0), bits(1),
      0xC0066900, 0x10F, bits(960), bits(960), bits(-540), bits(540), bits(0.5f), bits(0.25f),
      0xC0016900, 0x206, 0x43F,
      0xC0026900, 0x00C, 0, 0x4380780,
      0xC0016900, 0x08D, 32 << 16 | 60,
      0xC0046900, 0x2FA, bits((top - 568) / 540), bits(1), bits((top - 960) / 960), bits(1)}));
  // clang-format on
}

TEST(ScreenViewport, RoundsAndLimitsTheHardwareOffset) {
  Commands commands;
  // The centre is at (9000, 56), or (562.5, 3.5) in units of 16 pixels.
  setupScreenViewport(&commands, 8000, 50, 10000, 62, 1, 0);
  // The offset goes to the nearest multiple of 4 units, so 3.5 becomes 4, and it stops at 0x1FC,
  // or 508, which 562.5 would exceed. Word 21 is the value in the fifth packet.
  EXPECT_EQ(commands.begin[21], 4 << 16 | 0x1FC);
  // Seen from the offset of 4 x 16 = 64 pixels, the edges lie at -14 and -2. The first leaves
  // 32754 pixels down to -32768, the second about 32770 up to the other limit, and the smaller
  // room decides.
  EXPECT_EQ(commands.begin[24], bits((32768.0f + 50 - 64) / 6)) << "the lower side is the nearer";
}

// Derives the greatest distance and the centroid order from the locations again, for 1 to 16
// samples. Whoever changes a location must change both of the others with it, or this fails.
TEST(SamplePatterns, AgreeWithWhatTheirLocationsImply) {
  for (uint32_t log2Samples = 0; log2Samples <= 4; ++log2Samples) {
    SampleLocations pattern;
    uint32_t maxDistance = 99;
    getSampleLocations(&pattern, &maxDistance, log2Samples);
    EXPECT_EQ(maxDistance, pattern.getMaxSampleDistance(log2Samples));
    SampleLocations recomputed = pattern;
    recomputed.computeCentroidPriority(log2Samples);
    EXPECT_EQ(pattern.centroidPriority, recomputed.centroidPriority) << log2Samples;
  }
}

TEST(SamplePatterns, AreWrittenWithTheirConfiguration) {
  Commands eight, unknown;
  eight.setSampleLocationsForSampleCount(3);
  Words expected = {0xC0106900, 0x2FE};
  // Each of the four pixels has four registers. Eight samples fill two of them, and the other two
  // must still be written, as zeros, so that nothing of an earlier pattern stays in them.
  for (int pixel = 0; pixel < 4; ++pixel) {
    expected.insert(expected.end(), {0x5BB137D9, 0x1FF5739D, 0, 0});
  }
  expected.insert(expected.end(), {0xC0026900, 0x2F5, 0x54106327, 0, 0xC0016900, 0x2F8, 0x30E003});
  EXPECT_EQ(eight.written(), expected);

  // A log2 count of 5 has no pattern. The packets keep their layout, with zeros for all 16
  // location registers.
  unknown.setSampleLocationsForSampleCount(5);
  EXPECT_EQ(Words(unknown.begin + 2, unknown.begin + 18), Words(16, 0));
  // The log2 count stands in the lowest bits and again from bit 20, as in 0x30E003 for a count of
  // 3, which has 0xE000 in between. Here nothing is in between.
  EXPECT_EQ(unknown.written().back(), 0x500005);

  SampleLocations pattern;
  uint32_t maxDistance = 99;
  getSampleLocations(&pattern, &maxDistance, 5);
  // The 99 survives: for an unknown count the distance is not written, so a caller has to give it
  // a value first.
  EXPECT_EQ(maxDistance, 99);
}

TEST(CommandSizes, AddUpToWhatTheWritersWrite) {
  Commands commands(40000);
  uint32_t count = 0;
  // Compares running totals, so the size functions must add to the count and not replace it.
  const auto expectInStep = [&] { EXPECT_EQ(commands.written().size(), count); };
  // One packet moves at most 0x1FFFFC bytes. The sizes are chosen around that limit: none, the
  // least, exactly one full packet, one byte more, and the largest, which takes 2048 full packets
  // and one for the last 8191 bytes.
  for (const uint32_t bytes : {0u, 1u, 0x1FFFFCu, 0x1FFFFDu, kOnes}) {
    commands.fillMemory(0, 0, bytes, true);
    addFillMemorySize(&count, 0, 0, bytes);
    expectInStep();
    commands.copyMemory(0, 0, bytes, true);
    addCopyMemorySize(&count, 0, 0, bytes);
    expectInStep();
  }
  // 7 dwords for each packet, and twice because each size is both filled and copied. This makes
  // 28742 dwords, which is why the buffer has 40000.
  EXPECT_EQ(count, 2 * 7 * (0 + 1 + 1 + 2 + 2049));

  commands.fillGds(0, 0, 1, 0);
  addFillGdsSize(&count);
  commands.copyToGds(0, 0, 1, 0);
  addCopyToGdsSize(&count);
  commands.copyFromGds(0, 0, 0, 1);
  addCopyFromGdsSize(&count);
  setupScreenViewport(&commands, 0, 0, 8, 8, 1, 0);
  addSetupScreenViewportSize(&count);
  commands.setSampleLocationsForSampleCount(2);
  addSetSampleLocationsSize(&count);
  expectInStep();

  count = 100;
  EXPECT_EQ(addEmbedDataSize(&count, nullptr, 0xC0000003, 4), 0);
  // The 3 is what remains of 0xC0000003 without its top two bits, as multiplying it by 4 in 32
  // bits would leave it.
  EXPECT_EQ(count, 100 + 4 + 3 + 2);
}

TEST(StageSizing, HullPatches) {
  // 8 VGPRs; 5 input control points; 16 + 3 x 32 bytes of output; 3 threads.
  std::array<uint32_t, 16> hull = {0, 0, 0, 0, 1, 0, 0, 0, 0, 5, 32, 1, 3, 3};
  const uint32_t local[8] = {0, 0, 0, 0, 0, 0, 0, 16};
  // The pairs start at 99, so that a result which was never written shows up, also where 0 is
  // expected.
  const auto computed = [&](uint32_t ldsBytes) {
    std::pair<uint32_t, uint32_t> counts = {99, 99};
    computeHsPatchCounts(&counts.first, &counts.second, 256, ldsBytes, local, hull.data());
    return counts;
  };
  const auto adjusted = [&](uint32_t perGroup) {
    uint32_t total = 99;
    adjustHsPatchCounts(&total, &perGroup, hull.data());
    return std::pair(total, perGroup);
  };
  // A patch takes 5 x 16 bytes of input and 112 of output, 192 in all, so 7 fit. The total is the
  // largest multiple of 7 up to 51, which is 49, and in mode 1 it is rounded up to an even 50.
  EXPECT_EQ(computed(7 * 192), std::pair(byMode(49, 50), 7u));
  // Memory would do for 341 patches, but 51 patches already have 255 input control points, and one
  // more would pass 256.
  EXPECT_EQ(computed(65536), std::pair(byMode(51, 52), 51u));
  EXPECT_EQ(computed(191), std::pair(0u, 0u));
  // 4 x 12 = 48 is the last multiple within 51. It is even already, so both modes agree.
  EXPECT_EQ(adjusted(12), std::pair(48u, 12u));
  EXPECT_EQ(adjusted(60), std::pair(byMode(51, 52), 51u));
  EXPECT_EQ(adjusted(0), std::pair(0u, 0u));
  // Word 9 is the number of input control points. Without any, both functions must answer zero and
  // not divide by it.
  hull[9] = 0;
  EXPECT_EQ(computed(65536), std::pair(0u, 0u));
  EXPECT_EQ(adjusted(12), std::pair(0u, 0u));
}

TEST(StageSizing, GeometrySubgroups) {
  // Granules are 512 bytes. At 600 bytes each, 64 subgroups' entries take 38400 bytes, or 75
  // granules; a budget of 1799 holds two, whose 1200 bytes round up to 3 granules, and 599 holds
  // none.
  const struct {
    uint32_t lastStreamDwords, shape, budget, count, granules;
  } kCases[] = {
      {4, 10 << 16 | 2 << 11 | 12, 65536, 64, 75},  // 600 bytes each.
      {4, 10 << 16 | 2 << 11 | 12, 1799, 2, 3},
      {4, 10 << 16 | 2 << 11 | 12, 599, 0, 0},
      {4, 1 << 16 | 31 << 11, 65536, 63, 16},
      {4, 0, 65536, 0, 0},
      {0x40000000, 1, 65536, 0, 0},  // The size does not fit 32 bits.
  };
  for (const auto& row : kCases) {
    const uint32_t header[14] = {0,        0, 0, 0, 0, 0, 0, 0, 9, 1, 2, 3, row.lastStreamDwords,
                                 row.shape};
    uint32_t granules = 99;
    uint32_t count = 99;
    // The function returns false exactly when the count is 0, and then it still sets both results
    // to 0.
    EXPECT_EQ(computeSubgroupLdsSize(&granules, &count, nullptr, header, row.budget),
              row.count != 0);
    EXPECT_EQ(std::pair(count, granules), std::pair(row.count, row.granules));
  }
}

TEST(Configuration, FollowsTheMode) {
  EXPECT_EQ(static_cast<uint32_t>(getGpuMode()), byMode(0, 1));
  EXPECT_EQ(getShaderEngineCount(), byMode(2, 4));
  EXPECT_EQ(getIaInstanceCount(), byMode(1, 2));
  EXPECT_EQ(getTccInstanceCount(), byMode(8, 16));
}

// Ends the process: with 0 if several threads saw the setting, and the driver was asked only once.
void askFromSeveralThreads(bool countersAvailable) {
  host::setPerfCountersAvailable(countersAvailable);
  const host::CallLog log("gpu_driver::*");
  std::atomic<int> rightAnswers = 0;
  std::vector<std::jthread> threads(4);
  for (std::jthread& thread : threads) {
    thread = std::jthread([&] {
      rightAnswers +=
          getTcaInstanceCount() == 2 && isPerfCounterAccessEnabled() == countersAvailable;
    });
  }
  // Destroying the threads joins them. The answers and the log may be read only after this.
  threads.clear();
  // Two calls in the log are the total for four threads with two questions each. _Exit leaves at
  // once, without running destructors or exit handlers.
  std::_Exit(rightAnswers == 4 && log.calls().size() == 2 ? 0 : 1);
}

TEST(Configuration, AsksTheDriverOnceInAProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // A new process, with nothing cached.
  // Both settings need a child process each, since the first answer would otherwise be kept for
  // the second.
  EXPECT_EXIT(askFromSeveralThreads(true), testing::ExitedWithCode(0), "");
  EXPECT_EXIT(askFromSeveralThreads(false), testing::ExitedWithCode(0), "");
}

TEST(Driver, MapsComputeQueues) {
  const host::GpuMemory memory(8192);
  void* const ring = memory.data();
  // The read pointer is the last dword of the memory, well behind the ring. The 5 shows whether a
  // call wrote to it.
  uint32_t& readPointer = memory.as<uint32_t>().back();
  readPointer = 5;
  uint32_t first = 0;
  uint32_t second = 0;
  EXPECT_EQ(driverWrapMapComputeQueue(nullptr, 0, 0, ring, 1024, &readPointer),
            int32_t(0x80D170FF));
  // 7 is just past the last valid value, 6. The failed call must leave the handle and the read
  // pointer alone and hold no queue.
  EXPECT_EQ(driverWrapMapComputeQueue(&first, 7, 0, ring, 1024, &readPointer),
            gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(std::pair(first, readPointer), std::pair(0u, 5u));
  EXPECT_THAT(host::liveHandles(), testing::Not(testing::Contains(testing::Key("compute queue"))));

  ASSERT_EQ(driverWrapMapComputeQueue(&first, 6, 7, ring, 1024, &readPointer), 0);
  EXPECT_EQ(readPointer, 0);
  // The same queue is still mapped through the first handle, and becomes free only by the
  // unmapping below.
  EXPECT_EQ(driverWrapMapComputeQueueWithArgument(&second, 6, 7, ring, 1024, &readPointer, 1),
            gpu_driver::GPU_DRIVER_ERROR_QUEUE_IN_USE);
  driverUnmapComputeQueue(first);
  ASSERT_EQ(driverWrapMapComputeQueueWithArgument(&second, 6, 7, ring, 1024, &readPointer, 1), 0);
  EXPECT_NE(second, first);
  driverUnmapComputeQueue(second);
}

TEST(ShaderBinaryBuilder, GivesEachStageItsLayout) {
  constexpr std::array<InputUsageSlot, 3> kSlots = {{{0, 0, 0, 3}, {1, 0, 8, 0}, {2, 0, 12, 0}}};
  constexpr std::array<InterpolantSemantic, 1> kInterpolants = {{{15, 0}}};
  constexpr std::array<VertexInputSemantic, 2> kInputs = {{{0, 4, 3, 0}, {1, 8, 2, 0}}};
  constexpr auto kVertex =
      buildVertexBinary({}, std::array<uint32_t, 27>{7}, kSlots, kInputs, kInterpolants);
  constexpr auto kPixel = buildPixelBinary({}, std::array<uint32_t, 135>{7}, kSlots, kInterpolants);
  constexpr auto kCompute =
      buildComputeBinary({{}, 1, 1, 1}, std::array<uint32_t, 8>{7}, std::array{kSlots[0]});
  const struct {
    std::span<const uint32_t> blob;
    uint32_t stageWord, sectionLength, sectionWord, sizeWord, codeOffset, codeInfo, footerWord;
  } kCases[] = {
      {kVertex, 0x03000100, 268, 0x03001001, 0x030000BC, 116, 0x6C45, 0x050C0303},
      {kPixel, 0x03000101, 696, 0x03001302, 0x0300025C, 128, 0x21C41, 0x050C0303},
      {kCompute, 0x03010102, 152, 0x03000B04, 0x0180005C, 96, 0x2051, 0x050F0103},
  };
  for (const auto& row : kCases) {
    // The program region ends with the footer, where a metadata block may follow.
    const size_t programEnd = (36 + row.sectionLength) / 4;
    ASSERT_GE(row.blob.size(), programEnd);
    const auto footer = row.blob.first(programEnd).last(7);
    EXPECT_THAT(
        Words({row.blob[3], row.blob[4], row.blob[11], row.blob[13], row.blob[16]}),
        ElementsAre(row.stageWord, row.sectionLength, row.sectionWord, row.sizeWord, kOnes));
    // Starts one dword before the footer and leaves out its last two. The code information holds
    // the length of the code in bytes from bit 8 on: 0x6C is 108, or 27 dwords. The last word
    // compared must repeat the second word of the blob.
    EXPECT_THAT(
        Words(footer.begin() - 1, footer.end() - 2),
        ElementsAre(0x386546BB, 0x5374794B, 0x07726468, row.codeInfo, row.footerWord, row.blob[1]));
    ShaderBinaryInfo info;
    parseShaderBinary(&info, row.blob.data());
    EXPECT_EQ(info.code, &row.blob[row.codeOffset / 4]);
    // The code size includes what follows the code up to the end of the footer: 304 - 116 = 188,
    // the 0xBC in the size word.
    EXPECT_EQ(static_cast<const std::byte*>(info.code) + info.codeSize,
              std::as_bytes(row.blob).data() + 36 + row.sectionLength);
    EXPECT_EQ(row.blob[row.codeOffset / 4], 7);
  }
  // The tables end where the code begins, at dword 29. After the counts, 2 inputs and 1
  // interpolant, come the usage slots, the inputs and the interpolant, each packed with its first
  // field in the lowest byte: {1, 8, 2, 0} gives 0x020801.
  EXPECT_THAT(Words(&kVertex[22], &kVertex[29]),
              ElementsAre(0x0102, 0x03000000, 0x080001, 0x0C0002, 0x030400, 0x020801, 15));
}

}  // namespace
}  // namespace qev::gpu::test
