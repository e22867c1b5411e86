#include "qev/face/shape.h"

#include <algorithm>
#include <optional>
#include <span>

#include "frame/arguments.h"
#include "frame/engine_result.h"
#include "frame/numeric.h"
#include "normalizer/face_frame.h"
#include "shape_tracker/anchor_groups.h"
#include "shape_tracker/refit.h"
#include "shape_tracker/shape_flow.h"
#include "shape_tracker/shape_work_layout.h"

namespace qev::face {
namespace {

bool isValidQuality(float minQuality) { return isWithin(minQuality, 40.0f, 100.0f); }

// The checks of the work memory and the model that both calls make before they begin.
int32_t openModel(const void* blob, const void* work, int32_t workSize,
                  const ShapeModelSet** model) {
  if (work == nullptr || workSize <= 0) {
    return FACE_ERROR_WORK_MEMORY;
  }
  RETURN_IF_FAILED(prepareShapeModel(blob, model));
  return ShapeWorkLayout(**model).shapeBytes() > workSize ? FACE_ERROR_WORK_MEMORY : kOk;
}

std::span<uint8_t> bytesOf(void* work, int32_t workSize) {
  return {static_cast<uint8_t*>(work), static_cast<size_t>(workSize)};
}

// Unlike the analyses, a fit takes points at any distance from their face.
std::optional<MainPoints> sortByType(std::span<const FacePartPoint> points) {
  MainPointSlots byType;
  for (const FacePartPoint& point : points) {
    if (isWithin(point.type, kPartRightEye, kPartMouth)) {
      byType[point.type - kPartRightEye] = Point{point.x, point.y};
    }
  }
  return MainPoints::from(byType);
}

// Once all four types are found, the four entries are exactly one of each.
PassedPoints passedInPixels(std::span<const FacePartPoint> points, const FaceInfo& face,
                            int32_t width, int32_t height) {
  PassedPoints passed = {};
  std::ranges::transform(points, passed.begin(), [&](const FacePartPoint& point) {
    return face.toPixels(Point{point.x, point.y}, width, height);
  });
  return passed;
}

// What the state holds between the placement and the refit, which keeps it when the shape is lost
// by its size.
FaceShapeState holdingPlaced(const FaceShapeState& state, const LandmarkShape& placed) {
  FaceShapeState held = state;
  held.reserved = 0;
  held.count = placed.count();
  placed.writePixels(held);
  return held;
}

// Calls work on a copy of the state, so that one that could not run can be repeated.
int32_t commit(int32_t result, const FaceShapeState& copy, FaceShapeState* state) {
  if (result == kOk || result == FACE_ERROR_SHAPE_LOST) {
    *state = copy;
  }
  return result;
}

}  // namespace

uint32_t faceShapeWorkSize(int32_t width, int32_t height, int32_t stride, const void* model,
                           int32_t regionWidth, int32_t regionHeight, uint8_t tracking) {
  const ShapeModelSet* shapes = nullptr;
  if (!isValidGeometry(width, height, stride) || !isWithin(regionWidth, 1, width) ||
      !isWithin(regionHeight, 1, height) || prepareShapeModel(model, &shapes) != kOk) {
    return 0;
  }
  const int64_t regionPixels = std::min<int64_t>(2 * int64_t{regionWidth}, width) *
                               std::min<int64_t>(2 * int64_t{regionHeight}, height);
  const int64_t refit =
      ShapeWorkLayout::refitScratch(regionPixels) + ShapeWorkLayout::kRecordAlignment;
  const int64_t flow = tracking != 0 ? flowWorkSize(width, height, stride) : 0;
  return reportedWorkSize(ShapeWorkLayout(*shapes).totalWith(std::max(refit, flow)));
}

int32_t faceShapeFit(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                     const void* model, FaceShapeState* state, float minQuality,
                     const FaceRecord* face, const FacePartPoint* points, int32_t pointCount,
                     void* work, int32_t workSize) {
  // An image that is too large is refused later, by the refit.
  if (pixels == nullptr || !isWithin(width, 1, stride) || height <= 0 || face == nullptr ||
      points == nullptr) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  if (pointCount != kMainPointCount) {
    return FACE_ERROR_INVALID_POINTS;
  }
  if (state == nullptr || !isValidQuality(minQuality)) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const ShapeModelSet* shapes = nullptr;
  RETURN_IF_FAILED(openModel(model, work, workSize, &shapes));
  state->context.fitted = 0;
  const std::span passed(points, kMainPointCount);
  const std::optional<MainPoints> relative = sortByType(passed);
  if (!relative) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }

  const FaceInfo info = FaceInfo::from(*face);
  const MainPoints mainPoints = info.toPixels(*relative, width, height);
  const LandmarkShape placed =
      placeMeanShape(*shapes, mainPoints, passedInPixels(passed, info, width, height));
  const ShapeCall call = {
      {pixels, width, height, stride}, *shapes, minQuality, bytesOf(work, workSize)};
  const RefitMode mode = RefitMode::searching(fitFaceFrame(mainPoints).pose.recordAngles());
  FaceShapeState copy = holdingPlaced(*state, placed);
  const int32_t result = refitShape(call, mode, placed, copy);
  copy.context.fitted = result == kOk ? 1 : 0;
  return commit(result, copy, state);
}

int32_t faceShapeTrack(const uint8_t* current, const uint8_t* previous, int32_t width,
                       int32_t height, int32_t stride, const void* model, float minQuality,
                       FaceShapeState* state, void* work, int32_t workSize) {
  const ConstPlane currentImage = {current, width, height, stride};
  const ConstPlane previousImage = {previous, width, height, stride};
  if (!isValidImage(currentImage) || !isValidImage(previousImage) || state == nullptr ||
      !isValidQuality(minQuality)) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const ShapeModelSet* shapes = nullptr;
  RETURN_IF_FAILED(openModel(model, work, workSize, &shapes));

  const ShapeCall call = {currentImage, *shapes, minQuality, bytesOf(work, workSize)};
  LandmarkShape shape = LandmarkShape::copyShape(shapes->mean);
  shape.readState(*state, width, height);
  bool largeMotion = false;
  RETURN_IF_FAILED(flowShape(call, previousImage, *state, shape, &largeMotion));
  // The flowed points stay in the state, in pixels, if the refit cannot run on them.
  FaceShapeState copy = *state;
  shape.writePixels(copy);
  const RefitMode mode =
      largeMotion || comparePose(copy) ? RefitMode::searching() : RefitMode::light();
  return commit(refitShape(call, mode, shape, copy), copy, state);
}

}  // namespace qev::face
