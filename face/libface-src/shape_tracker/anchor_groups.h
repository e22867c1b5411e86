// The groups of landmarks that stand for the four main points of a face.
#pragma once

#include <array>

#include "frame/arguments.h"
#include "frame/face_info.h"
#include "shape_tracker/landmark_shape.h"

namespace qev::face {

// The centroid of each group. One that the model has no point of gets that of the whole shape.
MainPoints measureAnchors(const LandmarkShape& shape);

// The main points in the order that the caller passed them, whatever their types.
using PassedPoints = std::array<Point, kMainPointCount>;

// The mean shape, scaled and turned into the frame that `byType` gives, with group g (right eye,
// left eye, nose, mouth) moved onto `passed[g]`.
LandmarkShape placeMeanShape(const ShapeModelSet& model, const MainPoints& byType,
                             const PassedPoints& passed);

}  // namespace qev::face
