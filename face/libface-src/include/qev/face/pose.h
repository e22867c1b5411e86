// The pose of a head, from its four main points alone: no image, no model and no work memory.
#pragma once

#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

// `width` and `height` are the image's. `points` may hold any number of entries; the last of each
// main type counts, and all but those of kPartNone must be in range.
//
// `angles` receives the roll, the pitch and the yaw. A positive roll turns the face anticlockwise
// on the screen, a positive pitch lowers the nose, and a positive yaw moves it to the image's
// right.
//
// `corners` receives the square that frames the face, in fractions of the image: four x values,
// clockwise from the corner above the right eye, and then the four y values.
//
// Checks, in this order, and writes nothing if it fails:
//   FACE_ERROR_INVALID_ARGUMENT  a size below 1, or a null pointer
//   FACE_ERROR_OUT_OF_RANGE      the size of the face, or a point
//   FACE_ERROR_INVALID_POINTS    a type is missing
QEV_EXPORT int32_t faceEstimatePose(int32_t width, int32_t height, const FaceRecord* face,
                                    const FacePartPoint* points, int32_t pointCount, float* angles,
                                    float* corners);

}  // namespace qev::face
