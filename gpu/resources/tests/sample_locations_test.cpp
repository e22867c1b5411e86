#include "qev/gpu/sample_locations.h"

#include <gtest/gtest.h>

namespace qev::gpu {
namespace {

using Words = std::array<uint32_t, 16>;

TEST(SampleLocations, StandardPatternsGetTheirPriorityAndDistance) {
  struct Row {
    uint32_t words[4];
    uint64_t priority;
    uint32_t distance;
  };
  const Row rows[] = {
      {{0x77777777}, 0, 0},
      {{0xC44C}, 0x10, 4},
      {{0x22EEA66A}, 0x1032, 6},
      {{0x5BB137D9, 0x1FF5739D, 0x88888888}, 0x54106327, 7},
      {{0x5BB137D9, 0x1FF5739D, 0x6E8224A8, 0x0AC640EC}, 0xA85410FEB632DC97, 8},
  };
  for (uint32_t log2Samples = 0; log2Samples <= 4; ++log2Samples) {
    uint32_t words[16];
    for (size_t word = 0; word < 16; ++word) {
      words[word] = rows[log2Samples].words[word % 4];
    }
    SampleLocations pattern;
    pattern.copy(words, ~0ull);
    pattern.computeCentroidPriority(log2Samples);
    EXPECT_EQ(pattern.centroidPriority, rows[log2Samples].priority);
    EXPECT_EQ(pattern.getMaxSampleDistance(log2Samples), rows[log2Samples].distance);
  }
}

TEST(SampleLocations, SettersFindTheirByte) {
  SampleLocations pattern;
  pattern.init();
  pattern.setSampleLocationAllPixels(3, 1, 2);
  pattern.setSampleLocationAllPixels(2 * 16 + 5, -1, 3);
  pattern.setSampleLocation(1, 14, 7, 7);
  pattern.setSampleLocation(1, 14, 0x14, -8);
  EXPECT_EQ(pattern.locations, (Words{0x21000000, 0, 0, 0, 0x21000000, 0, 0, 0x840000, 0x21000000,
                                      0x3F00, 0, 0, 0x21000000, 0x3F00, 0, 0}));
  EXPECT_EQ(pattern.getMaxSampleDistance(2), 2u);
  EXPECT_EQ(pattern.getMaxSampleDistance(3), 3u) << "every pixel counts";
}

TEST(SampleLocations, OffsetsAreSignedSixteenths) {
  SampleLocations pattern{.locations = {0x47F8}, .centroidPriority = 0};
  float out[3][4] = {{9, 9, 9, 9}, {9, 9, 9, 9}, {9, 9, 9, 9}};
  pattern.getSampleOffsets(out, 0);
  pattern.getSampleOffsets(out, 5);
  EXPECT_EQ(out[0][0], 9);
  pattern.getSampleOffsets(out, 1);
  EXPECT_EQ(std::to_array(out[0]), (std::array{-0.5f, -0.0625f, 0.0f, 0.0f}));
  EXPECT_EQ(std::to_array(out[1]), (std::array{0.4375f, 0.25f, 0.0f, 0.0f}));
  EXPECT_EQ(out[2][0], 9);
}

TEST(SampleLocations, OutOfRangeWritesNothing) {
  SampleLocations pattern{.locations = {0x77}, .centroidPriority = 0};
  pattern.setCentroidPriority(0x123);
  pattern.setSampleLocation(4, 0, 1, 1);
  pattern.setSampleLocation(0, 16, 1, 1);
  pattern.setSampleLocationAllPixels(64, 1, 1);
  pattern.computeCentroidPriority(5);
  EXPECT_EQ(pattern.locations, Words{0x77});
  EXPECT_EQ(pattern.centroidPriority, 0x123u);
  EXPECT_EQ(pattern.getMaxSampleDistance(5), 0u);
}

}  // namespace
}  // namespace qev::gpu
