// The groups of landmarks that stand for the four main points of a face.
#pragma once

#include "frame/face_info.h"
#include "shape_tracker/landmark_shape.h"

namespace qev::face {

// The centroid of each group. One that the model has no point of gets that of the whole shape.
MainPoints measureAnchors(const LandmarkShape& shape);

// The mean shape, scaled and turned into the frame of a face, with each group on its main point.
LandmarkShape placeMeanShape(const ShapeModelSet& model, const MainPoints& points);

}  // namespace qev::face
