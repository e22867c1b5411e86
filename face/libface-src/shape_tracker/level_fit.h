#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "frame/pose_angles.h"
#include "image/plane.h"
#include "shape_tracker/landmark_shape.h"
#include "shape_tracker/shape_model.h"

namespace qev::face {

// The distance of each point's best match, on each level. It is 0 for a point out of view.
using ShapeResiduals = std::array<std::array<float, kMaxShapePoints>, kShapeLevelCount>;

// A point's error is its residuals on two levels, weighted. Above the limit it is an outlier.
inline constexpr float kErrorPerResidual = 25;
inline constexpr float kMaxPointError = 80;

struct RefitMode {
  bool full;  // search the image; otherwise only hold the points to the model's shapes
  int32_t iterations;
  std::optional<PoseAngles> angles;  // of a face that is fitted for the first time

  static RefitMode light() { return {false, 1, std::nullopt}; }
  static RefitMode searching(std::optional<PoseAngles> angles = std::nullopt) {
    return {true, 4, angles};
  }
};

// An active shape model on one level: the points move to their best matches, the model takes them
// back to the nearest shape that it knows, and so on.
struct LevelFit {
  const ShapeModel& model;
  int32_t level;
  ConstPlane view;  // a light fit reads only its size
  RefitMode mode;
  uint8_t* records;  // work memory of the model's `getWorkSize`

  // `shape` is in the view's pixels. Writes this level's residuals, the state's `lost` flags and,
  // in a first fit, its profiles. False if no point is usable or the shape cannot be aligned.
  bool fit(LandmarkShape& shape, ShapeResiduals& residuals, FaceShapeState& state) const;
};

}  // namespace qev::face
