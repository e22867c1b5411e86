// The step that both fitting and tracking end with: the region around the shape is scaled to a
// fixed size, the shape is fitted from coarse to fine, and the result is judged and stored.
#pragma once

#include <cstdint>
#include <span>

#include "image/plane.h"
#include "qev/face/shape.h"
#include "shape_tracker/landmark_shape.h"
#include "shape_tracker/level_fit.h"
#include "shape_tracker/shape_model.h"

namespace qev::face {

struct ShapeCall {
  ConstPlane image;
  const ShapeModelSet& model;
  float minQuality;
  std::span<uint8_t> work;
};

// `shape` is in pixels of the image. Returns 0 or an error code. A shape too narrow or too wide to
// be fitted gives FACE_ERROR_SHAPE_LOST and leaves `state` as it is; any other
// FACE_ERROR_SHAPE_LOST stores the refitted shape, and after the remaining errors `state` is to be
// discarded.
int32_t refitShape(const ShapeCall& call, const RefitMode& mode, LandmarkShape shape,
                   FaceShapeState& state);

// Sets the state's `quality`, and marks outliers as lost. False if too many points are lost.
bool judgeFit(const ShapeResiduals& residuals, int32_t count, FaceShapeState& state);

// Whether light refits have taken the pose far from that of the last full one. The answer is also
// kept in the context.
bool comparePose(FaceShapeState& state);

}  // namespace qev::face
