#pragma once

#include <cstdint>
#include <span>

#include "frame/numeric.h"
#include "image/plane.h"

namespace qev::face {

inline constexpr uint8_t kOutsideGrey = 127;

// The centre and the size are fractions of the source's width and height.
struct RotatedRect {
  float centreX;
  float centreY;
  float width;
  float height;
  float rotation;  // radians; the rectangle's x axis runs along the source direction -rotation
};

// The size of `pyramid` below: a third of the source, the sum of all its halvings.
constexpr uint64_t cropPyramidSize(int32_t srcWidth, int32_t srcHeight) {
  return roundUp(static_cast<uint64_t>(int64_t{srcWidth} * srcHeight / 3), 8);
}

// Resamples `rect` into all of `dst`. What it covers is first halved in `pyramid` until it is at
// most twice as wide as `dst`, so that the bilinear filter skips no pixels. Anything outside the
// source, and all of a rectangle that is not finite, comes out as kOutsideGrey.
void cropRotatedRect(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                     const RotatedRect& rect);

}  // namespace qev::face
