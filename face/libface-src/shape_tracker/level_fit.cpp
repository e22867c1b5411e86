#include "shape_tracker/level_fit.h"

#include <cmath>

#include "shape_tracker/profiles.h"
#include "shape_tracker/shape_params.h"

namespace qev::face {
namespace {

bool hasUsablePoint(const ShapeResiduals& residuals, int32_t level, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    const float coarser = level + 1 < kShapeLevelCount ? residuals[level + 1][i] : 0;
    if (kErrorPerResidual * (residuals[level][i] + coarser) <= kMaxPointError) {
      return true;
    }
  }
  return false;
}

bool isAtBorder(double position, int32_t size) {
  constexpr double kFirstShare = 0.01;
  constexpr double kLastShare = 0.99;
  return position > kLastShare * size || position < kFirstShare * size;
}

// Only these points are left out of the fit. Outliers still pull at it.
PointMask maskPointsOutOfView(const ConstPlane& view, const LandmarkShape& shape,
                              std::span<float> residuals, std::span<int32_t> lost) {
  PointMask mask;
  for (int32_t i = 0; i < shape.count(); ++i) {
    const bool outside = isAtBorder(shape[i].x, view.width) || isAtBorder(shape[i].y, view.height);
    mask[i] = outside;
    lost[i] = outside ? 1 : 0;
    if (outside) {
      residuals[i] = 0;
    }
  }
  return mask;
}

bool hasSettled(const LandmarkShape& before, const LandmarkShape& after) {
  constexpr float kLeastChange = 0.001f;
  const LandmarkShape change = after - before;
  return std::sqrt(change.dot(change)) < kLeastChange;
}

// A lower lip that has crossed the upper one is laid onto it.
void uncrossLips(LandmarkShape& shape) {
  constexpr size_t kMiddle = 1;
  const auto fromNose = [&shape](uint32_t id) {
    return manhattanLength(shape.pointOfId(id) - shape.pointOfId(kNoseBaseId));
  };
  if (fromNose(kLowerLipIds[kMiddle]) > fromNose(kUpperLipIds[kMiddle])) {
    return;
  }
  for (size_t i = 0; i < std::size(kLowerLipIds); ++i) {
    shape.pointOfId(kLowerLipIds[i]) = shape.pointOfId(kUpperLipIds[i]);
  }
}

}  // namespace

bool LevelFit::fit(LandmarkShape& shape, ShapeResiduals& residuals, FaceShapeState& state) const {
  const LevelProfiles profiles(model, level, state.context);
  ShapeParams params(model, records);
  if (!params.estimateParams(shape)) {
    return false;
  }
  for (int32_t iteration = 0; iteration < mode.iterations; ++iteration) {
    LandmarkShape candidate =
        mode.full ? profiles.searchProfiles(view, shape, residuals[level]) : shape;
    if (mode.full && !hasUsablePoint(residuals, level, shape.count())) {
      return false;
    }
    const PointMask mask = maskPointsOutOfView(view, shape, residuals[level], state.lost);
    if (!params.estimateParams(candidate, mask)) {
      return false;
    }
    if (iteration == 0 && mode.angles) {
      params.initializeFromYaw(mode.angles->yaw);
    }
    params.reconstruct(candidate);
    if (hasSettled(shape, candidate)) {
      break;
    }
    shape = candidate;
  }
  uncrossLips(shape);
  if (mode.full && state.context.fitted == 0) {
    profiles.learnProfiles(view, shape);
  }
  return true;
}

}  // namespace qev::face
