// Operations that treat each row of a plane by itself. The destination gives the size.
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace qev::face {

void fillRows(const Plane& dst, uint8_t value);
void copyRows(const Plane& dst, const uint8_t* src, int32_t srcStride);
void mirrorRows(const Plane& plane);

// Rec. 601 luma of source pixels that lie `srcPixelStep` bytes apart and begin red, green, blue.
void rgbToGrey(const Plane& dst, const uint8_t* src, int32_t srcStride, int32_t srcPixelStep);

}  // namespace qev::face
