// Rotated resampling. Positions, sizes, scales and angles are fixed point. The destination's x axis
// runs along the source direction at `angle`, and what lies outside the source becomes `fill`.
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace qev::face {

// Resamples the rectangle of `cropWidth` x `cropHeight` around the centre into all of `dst`.
void cropRotated(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                 int32_t cropWidth, int32_t cropHeight, int32_t angle, uint8_t fill);

// The same, by magnification instead of by size. A scale is not 0.
void cropRotatedScaled(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                       int32_t scale, int32_t angle, uint8_t fill);
void cropRotatedScaledXY(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                         int32_t scaleX, int32_t scaleY, int32_t angle, uint8_t fill);

// Turns the whole image at its own size; the centres of the two planes correspond.
void rotateImageBilinear(const Plane& dst, const ConstPlane& src, int32_t angle, uint8_t fill);
void rotateImageNearest(const Plane& dst, const ConstPlane& src, int32_t angle, uint8_t fill);

}  // namespace qev::face
