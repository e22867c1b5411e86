/*
 * Replaces detected parts by the nearest shape that a statistical model allows, which also gives
 * places to parts that were not found. The yaw of the face selects a mean shape and its modes. The
 * found points are moved into the model's frame, mode coefficients are fitted to what is left
 * over, and the resulting shape is moved back. The results are altered only if all of this
 * succeeds.
 */
#include "parts/shape_regularizer.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "frame/model_blob.h"
#include "parts/point_fit.h"

namespace qev::face {
namespace {

// That is 44 of the 55 ids in kAllPartIds, so at most 11 may be missing.
constexpr size_t kLeastPartsFound = 44;
// Marks points that come from the shape. The scores of the detector are lost.
constexpr float kRegularizedScore = -1;

using Shape = std::array<Point, kAllPartCount>;
using Coefficients = std::array<float, kMaxShapeModes>;

bool walkShapeModel(BlobCursor& cursor) {
  const auto* model = cursor.take<ShapeRegularizerModel>();
  if (model == nullptr) {
    return false;
  }
  const auto* poses = cursor.take<ShapePoseRecord>(model->poseCount);
  // Each pose has one record and one data block, with all records stored first. The bound on
  // modeCount protects the fixed arrays in fit. A negative count passes here and is treated as 0
  // by LinearShapes.
  return cursor.take<ShapePoseData>(model->poseCount) != nullptr &&
         std::all_of(poses, poses + model->poseCount,
                     [](const ShapePoseRecord& pose) { return pose.modeCount <= kMaxShapeModes; });
}

constexpr ModelFormat kFormats[] = {{"ALLP", "SHP3", walkShapeModel}};

// The first result of each part, beside the model's mean for it.
struct Matches {
  Matches(const ShapePoseData& data, const PartResultList& results) {
    for (int32_t slot = 0; slot < kAllPartCount; ++slot) {
      const auto found = std::ranges::find(results, kAllPartIds[slot], &PartResult::partId);
      if (found != results.end()) {
        // The arrays are filled without gaps. If only id 2 is missing, index 1 holds slot 2, which
        // is id 3, and so `slots` is needed to find the basis rows.
        slots[count] = slot;
        observed[count] = found->point;
        mean[count] = data.mean[slot];
        ++count;
      }
    }
  }

  size_t count = 0;
  std::array<int32_t, kAllPartCount> slots = {};
  Shape observed = {};
  Shape mean = {};
};

// The shapes of one range of yaw: the mean, plus any mix of the modes.
class LinearShapes {
 public:
  LinearShapes(const ShapePoseData& data, int32_t modeCount)
      : data_(data), modeCount_(std::max(modeCount, 0)) {}

  // The coefficients that come nearest to `aligned`, the observed points in the model's frame.
  std::optional<Coefficients> fit(const Matches& matches, const Shape& aligned) const {
    // Only the first modeCount_ squared values are used, packed with modeCount_ to a row, as
    // invertMatrix expects.
    std::array<float, kMaxShapeModes* kMaxShapeModes> normal = {};
    Coefficients projected = {};
    for (size_t i = 0; i < matches.count; ++i) {
      const Point residual = aligned[i] - matches.mean[i];
      // Each slot has two basis rows, x and then y: slot 3 uses rows 6 and 7.
      addEquation(basisRow(2 * matches.slots[i]), residual.x, normal.data(), projected);
      addEquation(basisRow(2 * matches.slots[i] + 1), residual.y, normal.data(), projected);
    }
    std::array<int32_t, kMaxShapeModes> pivots;
    // With no modes the inversion succeeds trivially, and the fitted shape is the mean itself.
    if (!invertMatrix(modeCount_, normal.data(), pivots.data())) {
      return std::nullopt;
    }
    Coefficients coefficients = {};
    for (int32_t mode = 0; mode < modeCount_; ++mode) {
      // `normal` holds the inverse by now, so its row times `projected` solves for one
      // coefficient.
      const float unlimited = dot(&normal[mode * modeCount_], projected);
      const float limit = data_.limits[mode];
      // Each coefficient is limited by itself, without solving again for the others. With a limit
      // of 2, -3.5 becomes -2.
      coefficients[mode] = std::max(std::min(unlimited, limit), -limit);
    }
    return coefficients;
  }

  Shape shapeOf(const Coefficients& coefficients) const {
    Shape shape;
    // Runs over all slots, not just the matched ones, which is how missing parts get a point.
    for (int32_t slot = 0; slot < kAllPartCount; ++slot) {
      shape[slot] = data_.mean[slot].get() + Point{dot(basisRow(2 * slot), coefficients),
                                                   dot(basisRow(2 * slot + 1), coefficients)};
    }
    return shape;
  }

 private:
  const StoredF32* basisRow(int32_t row) const { return &data_.basis[row * modeCount_]; }

  template <typename Value>
  float dot(const Value* row, const Coefficients& column) const {
    float sum = 0;
    for (int32_t mode = 0; mode < modeCount_; ++mode) {
      sum += row[mode] * column[mode];
    }
    return sum;
  }

  // Adds `row` . coefficients = `value` to the normal equations.
  void addEquation(const StoredF32* row, float value, float* normal,
                   Coefficients& projected) const {
    for (int32_t mode = 0; mode < modeCount_; ++mode) {
      const float weight = row[mode];
      projected[mode] += weight * value;
      for (int32_t other = 0; other < modeCount_; ++other) {
        normal[mode * modeCount_ + other] += weight * row[other];
      }
    }
  }

  const ShapePoseData& data_;
  int32_t modeCount_;
};

// In the frame of the observed points.
std::optional<Shape> nearestShape(const LinearShapes& shapes, const Matches& matches) {
  // Entries past the count are still zero and would distort the fit.
  const auto observed = std::span(matches.observed).first(matches.count);
  const auto mean = std::span(matches.mean).first(matches.count);
  Shape moved = {};
  SimilarityTransform toFace = {};
  SimilarityTransform toModel = {};
  // Both calls write to `moved`, and the second must come last, since the fit needs the observed
  // points in the model's frame. Two fits are made because the least squares transform one way is
  // in general not the inverse of the other.
  if (!fitSimilarity(observed, mean, moved.data(), &toFace) ||
      !fitSimilarity(mean, observed, moved.data(), &toModel)) {
    return std::nullopt;
  }
  const std::optional<Coefficients> coefficients = shapes.fit(matches, moved);
  if (!coefficients) {
    return std::nullopt;
  }
  applySimilarity(shapes.shapeOf(*coefficients), toFace, moved.data());
  return moved;
}

}  // namespace

int32_t prepareShapeRegularizer(const void* blob, const ShapeRegularizerModel** out) {
  *out = static_cast<const ShapeRegularizerModel*>(checkPayload(blob, kFormats));
  return *out != nullptr ? kOk : FACE_ERROR_INVALID_MODEL;
}

EngineResult ShapeRegularizer::regularize(const FaceInfo& face, PartResultList& results) const {
  if (model_ == nullptr) {
    return EngineResult::kNoModel;
  }
  const std::span poses(model_->poses(), model_->poseCount);
  const auto pose = std::ranges::find_if(poses, [yaw = face.angles.yaw](const auto& record) {
    // The upper end is exclusive, so where two ranges meet at 20, a yaw of 20 falls into the
    // second. A yaw that is not a number matches none.
    return yaw >= record.yawMin && yaw < record.yawMax;
  });
  if (pose == poses.end()) {
    return EngineResult::kInvalidModel;
  }
  // Records and data blocks are parallel, so the index of the record finds its data.
  const ShapePoseData& data = model_->data()[pose - poses.begin()];
  const Matches matches(data, results);
  if (matches.count < kLeastPartsFound) {
    return EngineResult::kMissingPart;
  }
  const std::optional<Shape> shape = nearestShape(LinearShapes(data, pose->modeCount), matches);
  if (!shape) {
    return EngineResult::kInvalidArgument;
  }
  // Clearing waits until the shape is complete, since run reports whatever the list holds after a
  // failure. The matches copied their points and do not refer to the list.
  results.clear();
  for (int32_t slot = 0; slot < kAllPartCount; ++slot) {
    results.append({kAllPartIds[slot], (*shape)[slot], kRegularizedScore});
  }
  return EngineResult::kOk;
}

}  // namespace qev::face
