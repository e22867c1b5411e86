#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <span>

#include "parts/point_fit.h"
#include "shape_tracker/landmark_shape.h"
#include "shape_tracker/shape_model.h"

namespace qev::face {

// The points that take no part in a fit.
using PointMask = std::bitset<kMaxShapePoints>;

// Takes `source` nearest to `target`. Empty if the points that are left do not determine it.
std::optional<SimilarityTransform> alignSimilarity(const LandmarkShape& source,
                                                   const LandmarkShape& target,
                                                   const PointMask& mask);

// A shape as a level's model expresses it: the mean plus weighted modes, moved by a similarity.
class ShapeParams {
 public:
  // `records` is work memory of the level's `getWorkSize`.
  ShapeParams(const ShapeModel& model, uint8_t* records);

  // Comes as near to `target` as the model allows. False if it cannot be aligned.
  bool estimateParams(const LandmarkShape& target, const PointMask& mask = {});

  // Replaces the points of `shape`.
  void reconstruct(LandmarkShape& shape) const;

  // Starts from a typical face at this yaw, unless the weights already agree with it.
  void initializeFromYaw(float yaw);

  std::span<const StoredF32> weights() const { return weights_; }

 private:
  void combineModes(LandmarkShape& shape) const;
  void project(const LandmarkShape& aligned, const PointMask& mask);
  void clampWeights();

  const ShapeModel& model_;
  SimilarityTransform placement_ = {1, 0, 0, 0};
  std::span<StoredF32> weights_;
};

}  // namespace qev::face
