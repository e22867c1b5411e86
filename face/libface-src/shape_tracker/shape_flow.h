// Carries a shape from one frame into the next with the optical flow.
#pragma once

#include <cstdint>

#include "image/plane.h"
#include "qev/face/shape.h"
#include "shape_tracker/landmark_shape.h"
#include "shape_tracker/refit.h"

namespace qev::face {

struct FlowPlan {
  int32_t levels;
  int32_t window;
};

// `faceHeight` is a fraction of `height`; 0 gives the largest plan for the image.
FlowPlan chooseFlowPyramid(int32_t width, int32_t height, float faceHeight);

// What the size query allows for the flow.
int64_t flowWorkSize(int32_t width, int32_t height, int32_t stride);

// Moves `shape`, the points of `state` in pixels, from `previous` into the call's image. Lost
// points stay. Returns 0, FACE_ERROR_WORK_MEMORY or FACE_ERROR_INVALID_ARGUMENT.
int32_t flowShape(const ShapeCall& call, const ConstPlane& previous, const FaceShapeState& state,
                  LandmarkShape& shape, bool* largeMotion);

}  // namespace qev::face
