/*
 * Fills, copies, mirrors or converts a plane one row at a time, so the padding between rows is
 * left untouched. The row count comes from one helper that yields zero for an empty plane.
 */
#include "image/rows.h"

#include <algorithm>
#include <cstring>

#include "image/fixed_point.h"

namespace qev::face {
namespace {

// Gathers the channels first, so that the arithmetic runs on whole vectors whatever the step.
void convertToGrey(uint8_t* dst, int32_t width, const uint8_t* src, ptrdiff_t pixelStep) {
  constexpr int32_t kBatch = 16;
  // The weights add up to 1024, so the shift by 10 bits maps white, 255 in each channel, to
  // exactly 255 and the sum cannot exceed a byte.
  constexpr uint32_t kRedWeight = 306;
  constexpr uint32_t kGreenWeight = 601;
  constexpr uint32_t kBlueWeight = 117;
  for (ptrdiff_t start = 0; start < width; start += kBatch) {
    const ptrdiff_t count = std::min<ptrdiff_t>(kBatch, width - start);
    // The arithmetic runs over the full batch even at the end of a row, so unused entries need a
    // value. For a width of 20 the second batch gathers 4 pixels and copies out only those 4.
    uint8_t red[kBatch] = {};
    uint8_t green[kBatch] = {};
    uint8_t blue[kBatch] = {};
    for (ptrdiff_t i = 0; i < count; ++i) {
      const uint8_t* pixel = src + (start + i) * pixelStep;
      red[i] = pixel[0];
      green[i] = pixel[1];
      blue[i] = pixel[2];
    }
    uint8_t grey[kBatch];
    for (int32_t i = 0; i < kBatch; ++i) {
      const uint32_t sum = kRedWeight * red[i] + kGreenWeight * green[i] + kBlueWeight * blue[i];
      grey[i] = static_cast<uint8_t>(sum >> kFixedShift);
    }
    std::memcpy(dst + start, grey, count);
  }
}

// A negative width would turn into a huge byte count in memset and memcpy, so such a plane gets no
// rows.
int32_t rowsWithPixels(const Plane& plane) { return plane.empty() ? 0 : plane.height; }

}  // namespace

void fillRows(const Plane& dst, uint8_t value) {
  for (int32_t y = 0; y < rowsWithPixels(dst); ++y) {
    std::memset(dst.row(y), value, dst.width);
  }
}

void copyRows(const Plane& dst, const uint8_t* src, int32_t srcStride) {
  for (ptrdiff_t y = 0; y < rowsWithPixels(dst); ++y) {
    std::memcpy(dst.row(y), src + y * srcStride, dst.width);
  }
}

void mirrorRows(const Plane& plane) {
  for (int32_t y = 0; y < rowsWithPixels(plane); ++y) {
    std::reverse(plane.row(y), plane.row(y) + plane.width);
  }
}

void rgbToGrey(const Plane& dst, const uint8_t* src, int32_t srcStride, int32_t srcPixelStep) {
  for (ptrdiff_t y = 0; y < rowsWithPixels(dst); ++y) {
    convertToGrey(dst.row(y), dst.width, src + y * srcStride, srcPixelStep);
  }
}

}  // namespace qev::face
