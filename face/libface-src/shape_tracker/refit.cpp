/*
 * Refines a shape on two levels of an image region and writes the result to the state. refitShape
 * checks the input and the work memory, moves the shape into the region's coordinates for
 * fitLevels and back again, and has writeState derive the anchors, face frame and pose angles from
 * it. A full refit also renders the levels, lets judgeFit rate the residuals and keeps its pose as
 * the reference. comparePose measures later poses against that reference.
 */
#include "shape_tracker/refit.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "frame/arguments.h"
#include "frame/engine_result.h"
#include "frame/numeric.h"
#include "image/resize.h"
#include "normalizer/face_frame.h"
#include "shape_tracker/anchor_groups.h"
#include "shape_tracker/profiles.h"
#include "shape_tracker/shape_work_layout.h"

namespace qev::face {
namespace {

constexpr float kFittedWidth = 64;  // of the shape, in pixels of level 0
constexpr float kLevelRatio = 2;

using LevelViews = std::array<Plane, kShapeLevelCount>;

struct Region {
  Point origin;
  ConstPlane pixels;  // may be empty
  float scale;        // from the image to level 0

  int64_t pixelCount() const { return int64_t{pixels.width} * pixels.height; }
};

// The scale is 64 / width, so widths from about 12.8 to 12800 pixels pass. A negative width gives
// a scale below the minimum and is refused too.
bool hasFittableSize(const LandmarkShape& shape) {
  constexpr double kMinScale = 0.005;
  constexpr double kMaxScale = 5;
  const double width = shape.width();
  return shape.isFinite() && width != 0 && isWithin(kFittedWidth / width, kMinScale, kMaxScale);
}

// Twice the shape's size, as far as the image reaches.
Region regionAround(const LandmarkShape& shape, const ConstPlane& image) {
  // Caps the region's height at six shape widths. With the scale of 64 / width, level 0 is then at
  // most 128 by 384 pixels, however tall the shape is.
  constexpr float kMaxAspect = 3;
  const Point centre = shape.centroid();
  const float width = shape.width();
  const float height = shape.height();
  // Clamping the corner at 0 moves the region instead of shortening it: a width of 100 centred at
  // x = 60 gives left 0 and up to 200 columns, so the region can reach 200, not 160.
  const int32_t left = std::max(0, truncateToInt(centre.x - width));
  const int32_t top = std::max(0, truncateToInt(centre.y - height));
  const int32_t columns = std::clamp(image.width - left, 0, truncateToInt(2 * width));
  const int32_t rows =
      std::clamp(image.height - top, 0, truncateToInt(2 * std::min(kMaxAspect * width, height)));
  // A corner beyond the image leaves no columns or no rows. The empty view is then taken at the
  // image's own corner, so that its start stays inside.
  const bool inImage = columns > 0 && rows > 0;
  return {{static_cast<float>(left), static_cast<float>(top)},
          inImage ? image.region(left, top, columns, rows) : image.region(0, 0, columns, rows),
          kFittedWidth / width};
}

LevelViews levelViewsOf(const Region& region, uint8_t* storage) {
  // Halving before doubling makes level 0 exactly twice level 1: a scaled width of 101.6 gives 50
  // and 100. The resize between the levels can then take the halving branch.
  const auto halfOfScaled = [&region](int32_t size) {
    return truncateToInt(region.scale * static_cast<float>(size)) / 2;
  };
  const int32_t width = halfOfScaled(region.pixels.width);
  const int32_t height = halfOfScaled(region.pixels.height);
  return {Plane::packed(storage, 2 * width, 2 * height),
          Plane::packed(storage + kFineLevelBytes, width, height)};
}

void resizeLevel(const Plane& dst, const ConstPlane& src, std::span<uint8_t> scratch) {
  if (dst.width == src.width / 2 && dst.height == src.height / 2) {
    resizeHalfOrBilinear(dst, src);
  } else {
    resizeWithPyramid(dst, src, scratch);
  }
}

// Takes `shape` in pixels of the region and leaves it so, also when it is lost.
int32_t fitLevels(const ShapeModelSet& model, const Region& region, const RefitMode& mode,
                  const ShapeWorkLayout::RefitBlocks& blocks, LandmarkShape& shape,
                  FaceShapeState& state) {
  const LevelViews views = levelViewsOf(region, blocks.levelImages);
  // A light refit renders no level images, so empty views do not stop it here. The error for an
  // empty level makes refitShape return before it stores the shape.
  if (mode.full) {
    if (views[0].empty()) {
      return FACE_ERROR_INVALID_ARGUMENT;
    }
    resizeLevel(views[0], region.pixels, blocks.resizeScratch);
    resizeLevel(views[1], views[0], blocks.resizeScratch);
  }

  ShapeResiduals residuals = {};
  const auto fitLevel = [&](int32_t level) {
    return LevelFit{model.level(level), level, views[level], mode, blocks.fitRecords}.fit(
        shape, residuals, state);
  };
  // With a scale of 0.64, x = 100 becomes 32 on level 1, 64 on level 0 and 100 again at the end.
  // The step between the levels runs even after a failed coarse fit, because the last division
  // undoes both.
  shape.scale(region.scale / kLevelRatio);
  const bool coarseFitted = fitLevel(1);
  shape.scale(kLevelRatio);
  const bool fitted = coarseFitted && fitLevel(0);
  shape.divide(region.scale);

  const bool accepted = fitted && (!mode.full || judgeFit(residuals, shape.count(), state));
  return accepted ? kOk : FACE_ERROR_SHAPE_LOST;
}

void writeState(const LandmarkShape& shape, const ConstPlane& image, FaceShapeState& state) {
  shape.writePoints(state, image.width, image.height);

  const auto width = static_cast<float>(image.width);
  const auto height = static_cast<float>(image.height);
  const MainPoints anchors = measureAnchors(shape);
  const Point inOrder[] = {anchors.rightEye, anchors.leftEye, anchors.nose, anchors.mouth};
  for (int32_t i = 0; i < kShapeAnchorCount; ++i) {
    state.anchorX[i] = inOrder[i].x / width;
    state.anchorY[i] = inOrder[i].y / height;
  }

  const FittedFace face = fitFaceFrame(anchors);
  state.centerX = face.frame.centre().x / width;
  state.centerY = face.frame.centre().y / height;
  state.faceWidth = face.frame.width / width;
  state.faceHeight = face.frame.height / height;
  const PoseAngles angles = convertPoseAngles(face.pose.angles);
  std::ranges::copy(std::array{angles.roll, angles.pitch, angles.yaw}, state.angles);
}

void keepReferencePose(FaceShapeState& state) {
  std::ranges::copy(state.angles, state.context.referenceAngles);
  state.context.referenceHeight = state.faceHeight;
  state.context.referenceWidth = state.faceWidth;
}

}  // namespace

int32_t refitShape(const ShapeCall& call, const RefitMode& mode, LandmarkShape shape,
                   FaceShapeState& state) {
  // Has to come first, because regionAround divides by the width and clamps to limits derived from
  // it.
  if (!hasFittableSize(shape)) {
    return FACE_ERROR_SHAPE_LOST;
  }
  if (!isValidImage(call.image)) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const Region region = regionAround(shape, call.image);
  const ShapeWorkLayout layout(call.model);
  if (layout.totalWith(ShapeWorkLayout::refitScratch(region.pixelCount())) >
      std::ssize(call.work)) {
    return FACE_ERROR_WORK_MEMORY;
  }

  shape.translate(-1 * region.origin);
  const int32_t result = fitLevels(
      call.model, region, mode, layout.refitBlocks(call.work, region.pixelCount()), shape, state);
  if (result != kOk && result != FACE_ERROR_SHAPE_LOST) {
    return result;
  }
  shape.translate(region.origin);
  writeState(shape, call.image, state);
  if (mode.full) {
    keepReferencePose(state);
  }
  // The quality is compared after storing, so a result below minQuality is reported as lost while
  // its points and quality stay in the state.
  return call.minQuality > state.quality ? FACE_ERROR_SHAPE_LOST : result;
}

bool judgeFit(const ShapeResiduals& residuals, int32_t count, FaceShapeState& state) {
  constexpr float kBestQuality = 100;
  constexpr double kMaxLostShare = 0.8;
  float errorSum = 0;
  int32_t measuredCount = 0;
  int32_t lostCount = 0;
  for (int32_t i = 0; i < count; ++i) {
    const float fine = residuals[0][i];
    const float coarse = residuals[1][i];
    // Such a point counts as lost but stays out of the mean error. One without a match is not
    // marked as lost in the state here.
    if (state.lost[i] != 0 || fine == kNoMatch || coarse == kNoMatch) {
      ++lostCount;
      continue;
    }
    const float error = kErrorPerResidual * fine + kErrorPerResidual * coarse;
    errorSum += error;
    ++measuredCount;
    if (error > kMaxPointError) {
      state.lost[i] = 1;
      ++lostCount;
    }
  }
  const float meanError = measuredCount > 0 ? errorSum / static_cast<float>(measuredCount) : 0;
  state.quality = std::max(0.0f, kBestQuality - meanError);
  // Of 50 points 40 may be lost, but not 41.
  return lostCount <= kMaxLostShare * count;
}

bool comparePose(FaceShapeState& state) {
  constexpr float kMaxTurn = 0.2f;
  constexpr float kMaxSizeRatio = 1.1f;
  const auto resized = [](float a, float b) {
    // Dividing the larger by the smaller treats growing and shrinking alike: 0.30 against 0.34 is
    // 1.13 and counts as a change, 0.30 against 0.32 is 1.07 and does not.
    return std::max(a, b) / std::min(a, b) > kMaxSizeRatio;
  };
  ShapeTrackContext& context = state.context;
  bool changed = resized(context.referenceHeight, state.faceHeight) ||
                 resized(context.referenceWidth, state.faceWidth);
  for (size_t axis = 0; axis < std::size(state.angles); ++axis) {
    changed = changed || std::abs(context.referenceAngles[axis] - state.angles[axis]) > kMaxTurn;
  }
  context.poseChanged = changed ? 1 : 0;
  return changed;
}

}  // namespace qev::face
