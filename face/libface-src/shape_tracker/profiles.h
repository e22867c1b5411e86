// A profile is the second derivative of the grey level along a short line through a point. Each
// point looks for the place along that line where the image has the profile that is expected.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "image/plane.h"
#include "shape_tracker/landmark_shape.h"
#include "shape_tracker/shape_model.h"

namespace qev::face {

// The distance of a point that could not be sampled, or that nothing matched.
inline constexpr float kNoMatch = 500;

enum class ProfileAxis {
  kNormal,  // at a right angle to the contour
  kCross,   // along it
};

// A unit vector, or zero where the contour has no direction.
Point profileDirection(const LandmarkShape& shape, int32_t index, ProfileAxis axis);

// Fills `out` with the profile at the steps `from`, `from` + 1, ... along `direction`. False, with
// nothing written, unless the line stays in the view for two more steps at each end.
bool sampleProfile(const ConstPlane& view, Point origin, Point direction, int32_t from,
                   std::span<float> out);

// The profiles of one level: the model's, and those that a state has learnt from its own face.
class LevelProfiles {
 public:
  LevelProfiles(const ShapeModel& model, int32_t level, ShapeTrackContext& context);

  // Returns the shape with each point at its best match, and writes the distance of each match.
  LandmarkShape searchProfiles(const ConstPlane& view, const LandmarkShape& shape,
                               std::span<float> residuals) const;

  void learnProfiles(const ConstPlane& view, const LandmarkShape& shape) const;

 private:
  struct Match {
    Point position;
    float distance;
  };

  // Empty if the point cannot be searched for.
  std::optional<Match> searchPoint(const ConstPlane& view, const LandmarkShape& shape,
                                   int32_t index, ProfileAxis axis) const;

  int32_t innerOffset(uint32_t id, ProfileAxis axis) const;
  std::span<float> learntProfile(int32_t index, ProfileAxis axis) const;
  void copyModelProfile(int32_t index, ProfileAxis axis, std::span<float> out) const;

  const ShapeModel& model_;
  int32_t length_;
  std::span<float> learnt_;
  bool useLearnt_;
};

}  // namespace qev::face
