// The four kinds of test that a node sums, as they are stored. Each compares differences of window
// samples with thresholds, by a strict greater-than, and yields a weight.
#pragma once

#include <cstdint>

#include "frame/unaligned.h"

namespace qev::face {

// Two byte offsets into a window. A test never knows the window's geometry.
struct SamplePair {
  StoredU16 first;
  StoredU16 second;

  int32_t difference(const uint8_t* window) const { return window[first] - window[second]; }
  bool liesWithin(uint64_t windowBytes) const {
    return first < windowBytes && second < windowBytes;
  }
};

struct SingleTest {
  static constexpr int kPairCount = 1;
  StoredI16 weight;
  StoredI16 threshold;

  int32_t contribution(const uint8_t* window, const SamplePair* pairs) const {
    return (pairs[0].difference(window) > threshold) * weight;
  }
};

struct DoubleTest {
  static constexpr int kPairCount = 1;
  StoredI16 weights[2];
  StoredI16 thresholds[2];

  int32_t contribution(const uint8_t* window, const SamplePair* pairs) const {
    const int32_t difference = pairs[0].difference(window);
    return (difference > thresholds[0]) * weights[0] + (difference > thresholds[1]) * weights[1];
  }
};

// Each of two differences is low, middling or high, and the two levels choose the weight.
struct GridTest {
  static constexpr int kPairCount = 2;
  StoredI16 thresholds[kPairCount][2];
  StoredI16 weights[3][3];

  int32_t contribution(const uint8_t* window, const SamplePair* pairs) const {
    const auto level = [&](int pair) {
      const int32_t difference = pairs[pair].difference(window);
      return (difference > thresholds[pair][0]) + (difference > thresholds[pair][1]);
    };
    return weights[level(0)][level(1)];
  }
};

// Three comparisons, the first the most significant, choose the bit that gives the weight's sign.
struct MaskTest {
  static constexpr int kPairCount = 3;
  StoredI16 thresholds[kPairCount];
  uint8_t positiveMask;
  uint8_t unused;
  StoredI16 weight;

  int32_t contribution(const uint8_t* window, const SamplePair* pairs) const {
    int bit = 0;
    for (int pair = 0; pair < kPairCount; ++pair) {
      bit = 2 * bit + (pairs[pair].difference(window) > thresholds[pair]);
    }
    return (positiveMask >> bit & 1) != 0 ? +weight : -weight;
  }
};

}  // namespace qev::face
