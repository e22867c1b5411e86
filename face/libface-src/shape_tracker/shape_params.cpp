/*
 * Expresses a shape as the mean plus weighted modes, placed by a rotation, scale and shift.
 * estimateParams finds weights and placement for a target by aligning and projecting in turn, and
 * reconstruct turns them back into points. It must succeed before reconstruct is called, since it
 * sets the placement. initializeFromYaw may replace some weights in between. The weights lie in
 * the caller's records, which must outlive the object.
 */
#include "shape_tracker/shape_params.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qev::face {
namespace {

constexpr int32_t kUnknowns = 4;

// Each row ends with its right side.
using LinearSystem = std::array<std::array<float, kUnknowns + 1>, kUnknowns>;

// Without pivoting, which normal equations do not need.
std::optional<std::array<float, kUnknowns>> solve(LinearSystem rows) {
  for (int32_t pivot = 0; pivot < kUnknowns; ++pivot) {
    // Happens, for example, when all points are masked, as all sums are then 0. Only an exact zero
    // is caught.
    if (rows[pivot][pivot] == 0) {
      return std::nullopt;
    }
    for (int32_t row = pivot + 1; row < kUnknowns; ++row) {
      const float factor = rows[row][pivot] / rows[pivot][pivot];
      // The column under the pivot is not cleared, because the back substitution below reads only
      // what lies right of the diagonal.
      for (int32_t column = pivot + 1; column <= kUnknowns; ++column) {
        rows[row][column] -= factor * rows[pivot][column];
      }
    }
  }
  std::array<float, kUnknowns> result = {};
  for (int32_t row = kUnknowns - 1; row >= 0; --row) {
    float rest = rows[row][kUnknowns];
    for (int32_t column = row + 1; column < kUnknowns; ++column) {
      rest -= rows[row][column] * result[column];
    }
    result[row] = rest / rows[row][row];
  }
  return result;
}

// The transform is x' = a * x - b * y + tx, y' = b * x + a * y + ty. For (2, 0, 4, 6) the inverse
// is (0.5, 0, -2, -3), which takes (6, 8) back to (1, 1). The lower limit on the squared scale
// avoids dividing by zero for a collapsed shape.
SimilarityTransform inverseOf(const SimilarityTransform& transform) {
  constexpr float kLeastSquaredScale = 0.0001f;
  const auto [a, b, tx, ty] = transform;
  const float squaredScale = std::max(kLeastSquaredScale, a * a + b * b);
  return {a / squaredScale, -b / squaredScale, (-a * tx - b * ty) / squaredScale,
          (b * tx - a * ty) / squaredScale};
}

}  // namespace

std::optional<SimilarityTransform> alignSimilarity(const LandmarkShape& source,
                                                   const LandmarkShape& target,
                                                   const PointMask& mask) {
  float count = 0;
  float squares = 0;
  float along = 0;
  float across = 0;
  Point sum = {0, 0};
  Point targetSum = {0, 0};
  for (int32_t i = 0; i < source.count(); ++i) {
    if (mask[i]) {
      continue;
    }
    const Point from = source[i];
    const Point to = target[i];
    count += 1;
    squares += from.x * from.x + from.y * from.y;
    along += from.x * to.x + from.y * to.y;
    across += from.x * to.y - from.y * to.x;
    sum = sum + from;
    targetSum = targetSum + to;
  }
  // The normal equations of the least squares fit, one row each for a, b, tx and ty. The zeros
  // arise because the terms of a and b cancel in the sums.
  const auto solution = solve({{{squares, 0, sum.x, sum.y, along},
                                {0, squares, -sum.y, sum.x, across},
                                {sum.x, -sum.y, count, 0, targetSum.x},
                                {sum.y, sum.x, 0, count, targetSum.y}}});
  if (!solution) {
    return std::nullopt;
  }
  const auto [a, b, tx, ty] = *solution;
  return SimilarityTransform{a, b, tx, ty};
}

// The weights are a view of the records and are not set here, so values already stored there
// remain readable. There must be room for one float per mode.
ShapeParams::ShapeParams(const ShapeModel& model, uint8_t* records)
    : model_(model), weights_(reinterpret_cast<StoredF32*>(records), model.modeCount()) {}

// The second pass aligns the shape that the first one found, rather than the mean.
bool ShapeParams::estimateParams(const LandmarkShape& target, const PointMask& mask) {
  constexpr int32_t kPasses = 2;
  const Point centre = target.centroid();
  LandmarkShape centred = target;
  centred.translate(-1 * centre);
  // With zero weights the first pass aligns the plain mean.
  std::ranges::fill(weights_, StoredF32(0.0f));
  for (int32_t pass = 0; pass < kPasses; ++pass) {
    LandmarkShape expressed = centred;
    combineModes(expressed);
    const std::optional<SimilarityTransform> toTarget = alignSimilarity(expressed, centred, mask);
    if (!toTarget) {
      return false;
    }
    LandmarkShape aligned = centred;
    applySimilarity(centred.points(), inverseOf(*toTarget), aligned.points().data());
    project(aligned, mask);
    // Rotation and scale come from the alignment, but the shift is the target's centroid, which
    // counts masked points too. The alignment's own shift serves only the projection.
    placement_ = {toTarget->a, toTarget->b, centre.x, centre.y};
  }
  clampWeights();
  return true;
}

// Only the point count of the shape passed in matters, as combineModes overwrites its points.
void ShapeParams::reconstruct(LandmarkShape& shape) const {
  combineModes(shape);
  applySimilarity(shape.points(), placement_, shape.points().data());
}

// Models are trained with their modes in this order. These weights are not clamped.
void ShapeParams::initializeFromYaw(float yaw) {
  struct Preset {
    int32_t mode;
    float weight;
  };
  constexpr Preset kTypicalFace[] = {{5, 10}, {6, 5}, {8, -5}, {9, 8}, {kMinModeCount - 1, -5}};
  constexpr int32_t kYawMode = 1;
  constexpr float kLeastPerRadian = 30;
  constexpr float kTypicalPerRadian = 40;
  constexpr float kMostPerRadian = 50;

  // For a yaw of 0.5 a weight of size 15 to 25 is kept; otherwise it becomes 20 and the presets
  // are set as well. The sign is not compared. A yaw of 0 keeps only a weight of exactly 0.
  const float found = std::abs(weights_[kYawMode].get());
  if (found > kMostPerRadian * std::abs(yaw) || found < kLeastPerRadian * std::abs(yaw)) {
    weights_[kYawMode] = kTypicalPerRadian * yaw;
    for (const Preset& preset : kTypicalFace) {
      weights_[preset.mode] = preset.weight;
    }
  }
}

void ShapeParams::combineModes(LandmarkShape& shape) const {
  const ShapeMatrix modes = *model_.modes.get();
  shape.fill(0);
  for (int32_t mode = 0; mode < modes.rows; ++mode) {
    const float weight = weights_[mode];
    for (int32_t i = 0; i < shape.count(); ++i) {
      shape[i] = shape[i] + weight * modes.point(mode, i);
    }
  }
  for (int32_t i = 0; i < shape.count(); ++i) {
    shape[i] = model_.mean->point(0, i) + shape[i];
  }
}

void ShapeParams::project(const LandmarkShape& aligned, const PointMask& mask) {
  LandmarkShape difference = aligned;
  for (int32_t i = 0; i < aligned.count(); ++i) {
    // A masked point is treated as lying on the mean, so it pulls no weight in either direction.
    difference[i] = mask[i] ? Point{0, 0} : aligned[i] - model_.mean->point(0, i);
  }
  const ShapeMatrix modes = *model_.modes.get();
  for (int32_t mode = 0; mode < modes.rows; ++mode) {
    float weight = 0;
    for (int32_t i = 0; i < difference.count(); ++i) {
      const Point direction = modes.point(mode, i);
      weight += direction.x * difference[i].x + direction.y * difference[i].y;
    }
    // A plain dot product is the best weight only if the modes are orthogonal and of unit length.
    weights_[mode] = weight;
  }
}

// A variance that is negative or NaN sets no limit.
void ShapeParams::clampWeights() {
  constexpr float kMostDeviations = 1.8f;
  const ShapeMatrix& variances = *model_.modeVariances.get();
  for (int32_t mode = 0; mode < model_.modeCount(); ++mode) {
    // A variance of 25 gives a limit of 9, so a weight of -12 becomes -9.
    const float limit = kMostDeviations * std::sqrt(variances[mode]);
    const float weight = weights_[mode];
    if (std::abs(weight) > limit) {
      weights_[mode] = std::copysign(limit, weight);
    }
  }
}

}  // namespace qev::face
