/*
 * Samples a source plane along a rotated grid, by one of two routes. The crops reduce a
 * magnification to a rectangle size, then walk the source with a constant step per column and per
 * row. The whole-image turns instead compute each position afresh from its offset to the centre,
 * and a sampler passed in picks the filter. Both routes write the fill value wherever the four
 * neighbours of a position do not all exist.
 */
#include "image/rotate.h"

#include <span>

#include "frame/numeric.h"
#include "image/fixed_point.h"

namespace qev::face {
namespace {

int64_t multiplyFixed(int64_t a, int64_t b) { return (a * b) >> kFixedShift; }

// A larger scale covers less of the source. For 64 pixels at a scale of 2048, twice life size, the
// result is 32768, or 32 source pixels.
int32_t cropSizeFor(int32_t dstSize, int32_t scale) {
  return saturate(toFixed(dstSize) * kFixedOne / scale);
}

// `sample` takes positions in which a pixel's centre lies half a pixel after its corner.
template <typename Sampler>
void rotateImage(const Plane& dst, const ConstPlane& src, int32_t angle, uint8_t fill,
                 Sampler sample) {
  const auto [sin, cos] = fixedSinCos(angle);
  const int64_t srcWidth = toFixed(src.width);
  const int64_t srcHeight = toFixed(src.height);
  for (int32_t row = 0; row < dst.height; ++row) {
    // Offsets run from the centre of the plane to the centre of the pixel, so for a height of 4
    // the first row lies at 512 - 2048 = -1536, which is 1.5 pixels above the middle.
    const int64_t down = toFixed(row) + kFixedHalf - toFixed(dst.height) / 2;
    for (int32_t column = 0; column < dst.width; ++column) {
      const int64_t across = toFixed(column) + kFixedHalf - toFixed(dst.width) / 2;
      const int64_t x = multiplyFixed(cos, across) - multiplyFixed(sin, down) + srcWidth / 2;
      const int64_t y = multiplyFixed(sin, across) + multiplyFixed(cos, down) + srcHeight / 2;
      // The test expects positions counted from pixel centres, hence the half pixel taken off. It
      // applies to the nearest sampler too.
      const bool inside = canSampleBilinear(src, x - kFixedHalf, y - kFixedHalf);
      dst.row(row)[column] = inside ? sample(x, y) : fill;
    }
  }
}

}  // namespace

void cropRotated(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                 int32_t cropWidth, int32_t cropHeight, int32_t angle, uint8_t fill) {
  // This also protects the divisions by the destination's size below. An empty source needs no
  // such exit, since no position in it passes the sampling test and all of the destination is
  // filled.
  if (dst.empty()) {
    return;
  }
  // The rectangle's top edge is (widthX, widthY) and its left edge (-heightX, heightY).
  const auto [sin, cos] = fixedSinCos(angle);
  const int64_t widthX = multiplyFixed(cos, cropWidth);
  const int64_t widthY = multiplyFixed(sin, cropWidth);
  const int64_t heightX = multiplyFixed(sin, cropHeight);
  const int64_t heightY = multiplyFixed(cos, cropHeight);
  const int64_t columnStepX = widthX / dst.width;
  const int64_t columnStepY = widthY / dst.width;
  // Moving down the destination runs along (-sin, cos) in the source, hence the minus sign.
  const int64_t rowStepX = -(heightX / dst.height);
  const int64_t rowStepY = heightY / dst.height;

  // The first sample lies half a step inside the top-left corner.
  const int64_t cornerX = centreX - (widthX >> 1) + (heightX >> 1);
  const int64_t cornerY = centreY - (widthY >> 1) - (heightY >> 1);
  // Taking off half a pixel makes whole positions fall on pixel centres. An unrotated crop of 4
  // pixels into 4, centred at 2048, has its corner at 0 and a step of 1024, so firstX is 0 + 512 -
  // 512 = 0 and the pixels are copied unchanged.
  const int64_t firstX = cornerX + (columnStepX >> 1) + (rowStepX >> 1) - kFixedHalf;
  const int64_t firstY = cornerY + (columnStepY >> 1) + (rowStepY >> 1) - kFixedHalf;

  const ConstPlane source = src;  // a copy that the byte stores below cannot alias
  for (int32_t row = 0; row < dst.height; ++row) {
    int64_t x = firstX + row * rowStepX;
    int64_t y = firstY + row * rowStepY;
    for (uint8_t& pixel : std::span(dst.row(row), dst.width)) {
      pixel = canSampleBilinear(source, x, y) ? sampleBilinear(source, x, y) : fill;
      x += columnStepX;
      y += columnStepY;
    }
  }
}

void cropRotatedScaled(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                       int32_t scale, int32_t angle, uint8_t fill) {
  cropRotatedScaledXY(dst, src, centreX, centreY, scale, scale, angle, fill);
}

void cropRotatedScaledXY(const Plane& dst, const ConstPlane& src, int32_t centreX, int32_t centreY,
                         int32_t scaleX, int32_t scaleY, int32_t angle, uint8_t fill) {
  cropRotated(dst, src, centreX, centreY, cropSizeFor(dst.width, scaleX),
              cropSizeFor(dst.height, scaleY), angle, fill);
}

void rotateImageBilinear(const Plane& dst, const ConstPlane& src, int32_t angle, uint8_t fill) {
  rotateImage(dst, src, angle, fill, [&](int64_t x, int64_t y) {
    return sampleBilinear(src, x - kFixedHalf, y - kFixedHalf);
  });
}

void rotateImageNearest(const Plane& dst, const ConstPlane& src, int32_t angle, uint8_t fill) {
  rotateImage(dst, src, angle, fill,
              [&](int64_t x, int64_t y) { return src.row(y >> kFixedShift)[x >> kFixedShift]; });
}

}  // namespace qev::face
