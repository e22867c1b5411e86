/*
 * Holds the small loops that the other stages share: scaling and filling arrays, moving luma in
 * and out of a track, and taking weighted means. The two statistics on positive values rest on one
 * pass, sumPositives, and differ only in what they divide by.
 */
#include "stages/sample_arrays.h"

#include <algorithm>

namespace qev::hand {
namespace {

struct PositiveSums {
  float weightedValues = 0.0f;
  float weight = 0.0f;
  float totalWeight = 0.0f;  // of all entries, positive or not
};

// Values 2, -1, 4 with weights 1, 2, 1 sum to 6 over a positive weight of 2 and a total of 4, so
// the mean is 3 and the fraction 0.5.
PositiveSums sumPositives(const float* values, const float* weights, int32_t count) {
  PositiveSums sums;
  // The zero sums make both callers return 0.
  if (values == nullptr || weights == nullptr) {
    return sums;
  }
  for (int32_t i = 0; i < count; ++i) {
    sums.totalWeight += weights[i];
    if (values[i] > 0.0f) {
      sums.weightedValues += values[i] * weights[i];
      sums.weight += weights[i];
    }
  }
  return sums;
}

}  // namespace

void multiplyArrays(float* values, const float* factors, int32_t count) {
  // Null factors act like an array of ones.
  if (factors == nullptr) {
    return;
  }
  for (int32_t i = 0; i < count; ++i) {
    values[i] *= factors[i];
  }
}

void fillOnes(float* values, int32_t count) { std::fill_n(values, count, 1.0f); }

// Copies as many entries as the grid has now. An index means the same sample later only if the
// columns have not changed since the luma was stored.
void copyPreviousLuma(const HandTrack& track, uint8_t* destination) {
  std::copy_n(track.getPreviousLuma(), track.getSampleCount(), destination);
}

void setPreviousLuma(HandTrack& track, const uint8_t* source) {
  std::copy_n(source, track.getSampleCount(), track.getPreviousLuma());
}

void weightedMeans(float* meanX, float* meanY, const float* weights, const float* x, const float* y,
                   int32_t count) {
  WeightedMean mean;
  for (int32_t i = 0; i < count; ++i) {
    mean.add(weights[i], x[i], y[i]);
  }
  // Lets the caller set fallback values beforehand, which stay when there is no mean.
  if (mean.exists()) {
    *meanX = mean.get().x;
    *meanY = mean.get().y;
  }
}

float positiveWeightedMean(const float* values, const float* weights, int32_t count) {
  const PositiveSums sums = sumPositives(values, weights, count);
  return sums.weight > 0.0f ? sums.weightedValues / sums.weight : 0.0f;
}

float positiveWeightFraction(const float* values, const float* weights, int32_t count) {
  const PositiveSums sums = sumPositives(values, weights, count);
  return sums.totalWeight > 0.0f ? sums.weight / sums.totalWeight : 0.0f;
}

}  // namespace qev::hand
