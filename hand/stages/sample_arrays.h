// Single passes over per-sample arrays. A count below 1 means an empty array.
#pragma once

#include <cstdint>

#include "numeric.h"
#include "state/hand_track.h"

namespace qev::hand {

// Accumulates the weighted mean of two values.
class WeightedMean {
 public:
  void add(float weight, float x, float y) {
    weight_ += weight;
    sum_.x += weight * x;
    sum_.y += weight * y;
  }

  bool exists() const { return weight_ > 0.0f; }

  // Zeros unless the mean exists.
  Vec2 get() const { return exists() ? Vec2{sum_.x / weight_, sum_.y / weight_} : Vec2{}; }

 private:
  float weight_ = 0.0f;
  Vec2 sum_;
};

// Does nothing when `factors` is null.
void multiplyArrays(float* values, const float* factors, int32_t count);

void fillOnes(float* values, int32_t count);

void copyPreviousLuma(const HandTrack& track, uint8_t* destination);
void setPreviousLuma(HandTrack& track, const uint8_t* source);

// Writes nothing unless the weights have a positive sum.
void weightedMeans(float* meanX, float* meanY, const float* weights, const float* x, const float* y,
                   int32_t count);

// The mean of the positive values, and their share of all the weight. Each is 0 when an array is
// null or the weight that it would divide by is not positive.
float positiveWeightedMean(const float* values, const float* weights, int32_t count);
float positiveWeightFraction(const float* values, const float* weights, int32_t count);

}  // namespace qev::hand
