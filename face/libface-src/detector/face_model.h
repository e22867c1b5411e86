#pragma once

#include <cstdint>

#include "classifiers/tree_model.h"

namespace qev::face {

// The payload of a "FACE" model: a cascade tree whose leaves are labelled with views, and a curve
// from its normalised score to a percentage.
using FaceModel = CalibratedTreeModel;

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareFaceModel(const void* blob, const FaceModel** out);

}  // namespace qev::face
