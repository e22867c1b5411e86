/*
 * Tracks the points from the previous image into the current one and adds the displacements found
 * to the shape. The plan, chosen from the image size and the face height, decides whether points
 * are tracked on the images themselves or on pyramids built over twice the face box. The tracker's
 * scratch and the pyramids share the work memory behind the shape's own bytes. The caller also
 * learns whether the motion was large, which makes tracking search anew.
 */
#include "shape_tracker/shape_flow.h"

#include <algorithm>
#include <array>

#include "frame/engine_result.h"
#include "frame/numeric.h"
#include "shape_tracker/point_flow.h"
#include "shape_tracker/shape_work_layout.h"

namespace qev::face {
namespace {

constexpr int32_t kFlowIterations = 2;

using ShapeFlows = std::array<PointFlow, kMaxShapePoints>;

// Twice the face square along one axis, as far as the image reaches.
struct FaceExtent {
  // A centre of 0.5 and a face size of 0.25 in 640 pixels want 320, from 160 to 480. With the
  // centre at 0.9 the start is 416 and only 224 remain. A size of 0 or less is possible and is
  // refused by onPyramids.
  FaceExtent(float centre, float faceSize, int32_t imageSize) {
    const auto pixels = static_cast<float>(imageSize);
    const int32_t wanted = truncateToInt(2 * (faceSize * pixels));
    const int32_t half = wanted / 2;
    start = std::max(0, truncateToInt(centre * pixels - static_cast<float>(half)));
    size = std::min(imageSize - start, wanted);
  }

  int32_t start;
  int32_t size;
};

// One run of the flow over the points of a state.
struct ShapeFlow {
  const ConstPlane& previous;
  const ConstPlane& current;
  const FaceShapeState& state;
  FlowPlan plan;
  std::span<uint8_t> buffer;

  void onImages(const LandmarkShape& shape, ShapeFlows& flows) const {
    constexpr float kEpsilon = 0.01f;
    const FlowTracker tracker = {plan.window, kFlowIterations, kEpsilon, buffer.data()};
    for (int32_t i = 0; i < shape.count(); ++i) {
      // A skipped point keeps the zero displacement that flowShape set, so it adds nothing to the
      // motion on this path.
      if (state.lost[i] == 0) {
        flows[i] = tracker.trackPoint(previous, current, shape[i], {0, 0});
      }
    }
  }

  // A lost point is tracked from the region's corner, which so counts toward large motion.
  int32_t onPyramids(LandmarkShape shape, ShapeFlows& flows) const {
    constexpr float kEpsilon = 0.001f;
    const FaceExtent across(state.centerX, state.faceWidth, current.width);
    const FaceExtent down(state.centerY, state.faceHeight, current.height);
    if (across.size <= 0 || down.size <= 0) {
      return FACE_ERROR_INVALID_ARGUMENT;
    }
    // The buffer holds the tracker's scratch first, then the pyramid of the current image, then
    // that of the previous one. The offsets below must follow this order.
    const int64_t scratchBytes = FlowTracker::scratchBytes(plan.window);
    const int64_t pyramidBytes = flowPyramidBytes(across.size, down.size, plan.levels);
    if (scratchBytes + 2 * pyramidBytes > std::ssize(buffer)) {
      return FACE_ERROR_WORK_MEMORY;
    }
    const auto pyramidOf = [&](const ConstPlane& image, int64_t offset) {
      return buildFlowPyramid(image.region(across.start, down.start, across.size, down.size),
                              plan.levels, buffer.data() + offset);
    };
    const FlowPyramid searched = pyramidOf(current, scratchBytes);
    const FlowPyramid templates = pyramidOf(previous, scratchBytes + pyramidBytes);

    const Point origin = {static_cast<float>(across.start), static_cast<float>(down.start)};
    for (int32_t i = 0; i < shape.count(); ++i) {
      // The pyramids start at the region's corner, so the points must too. A displacement is a
      // difference and needs no shift back.
      shape[i] = state.lost[i] == 0 ? shape[i] - origin : Point{0, 0};
    }
    const FlowTracker tracker = {plan.window, kFlowIterations, kEpsilon, buffer.data()};
    tracker.trackPoints(templates, searched, shape.points(), flows);
    return kOk;
  }
};

}  // namespace

FlowPlan chooseFlowPyramid(int32_t width, int32_t height, float faceHeight) {
  constexpr int64_t kLeastPixelsForPyramid = 43200;
  constexpr FlowPlan kSmallImage = {1, 5};
  constexpr FlowPlan kLargest = {kMaxFlowLevels, 11};
  struct SmallFace {
    int32_t belowPixels;
    FlowPlan plan;
  };
  constexpr SmallFace kSmallFaces[] = {{20, {2, 5}}, {40, {3, 5}}, {80, {3, 7}}, {120, {3, 9}}};

  // 240 by 180 is exactly the limit and gets a pyramid. The product is formed in 64 bits so that
  // it cannot overflow.
  if (int64_t{width} * height < kLeastPixelsForPyramid) {
    return kSmallImage;
  }
  const int32_t facePixels = truncateToInt(static_cast<float>(height) * faceHeight);
  // The first match wins, so the entries must stay in ascending order. A face of 60 pixels skips
  // 20 and 40 and gets three levels with a window of 7; from 120 pixels on the largest plan is
  // used.
  for (const SmallFace& face : kSmallFaces) {
    if (faceHeight > 0 && facePixels < face.belowPixels) {
      return face.plan;
    }
  }
  return kLargest;
}

// The levels are counted rounded down here. The spare rows pay for their being rounded up.
int64_t flowWorkSize(int32_t width, int32_t height, int32_t stride) {
  constexpr int64_t kSpareRows = 20;
  constexpr int64_t kRowMultiple = 4;
  const FlowPlan plan = chooseFlowPyramid(width, height, 0);
  int64_t bytes = FlowTracker::scratchBytes(plan.window);
  if (plan.levels > 1) {
    bytes += kSpareRows * stride;
  }
  for (int32_t level = 1; level < plan.levels; ++level) {
    // The factor 2 stands for the two pyramids, and level 0 adds nothing. At 642 by 480, level 1
    // is 321 wide, rounded up to 324, and adds 2 * 324 * 240 = 155520 bytes.
    bytes += 2 * roundUp<int64_t>(width >> level, kRowMultiple) * (height >> level);
  }
  return bytes;
}

int32_t flowShape(const ShapeCall& call, const ConstPlane& previous, const FaceShapeState& state,
                  LandmarkShape& shape, bool* largeMotion) {
  constexpr float kMotionShareOfFace = 0.05f;
  const ConstPlane& current = call.image;
  const FlowPlan plan = chooseFlowPyramid(current.width, current.height, state.faceHeight);
  const ShapeWorkLayout layout(call.model);
  // Covers the tracker's scratch only. The pyramids depend on the face region, so onPyramids
  // checks for them itself.
  if (layout.totalWith(FlowTracker::scratchBytes(plan.window)) > std::ssize(call.work)) {
    return FACE_ERROR_WORK_MEMORY;
  }

  const ShapeFlow flow = {previous, current, state, plan, call.work.subspan(layout.shapeBytes())};
  ShapeFlows flows = {};
  if (plan.levels == 1) {
    flow.onImages(shape, flows);
  } else if (const int32_t error = flow.onPyramids(shape, flows); error != kOk) {
    return error;
  }

  // One pixel plus 5% of the face height: a face of 0.25 in 480 rows is 120 pixels high and gives
  // a limit of 7. The 1 keeps tiny faces from counting jitter as large motion.
  const float motionLimit =
      1 + kMotionShareOfFace * static_cast<float>(current.height) * state.faceHeight;
  *largeMotion = false;
  for (int32_t i = 0; i < shape.count(); ++i) {
    *largeMotion = *largeMotion || manhattanLength(flows[i].displacement) > motionLimit;
    if (state.lost[i] == 0) {
      shape[i] = shape[i] + flows[i].displacement;
    }
  }
  return kOk;
}

}  // namespace qev::face
