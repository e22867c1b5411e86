/*
 * Builds an image of four interleaved bytes per pixel, each standing for a block twice as wide and
 * high as the one before. The pixels are copied in first, and each further byte is then averaged
 * from the preceding byte of four pixels, so the planes must be filled in ascending order.
 */
#include "image/feature_image.h"

#include <algorithm>

namespace qev::face {
namespace {

void copyPixels(const ConstPlane src, uint8_t* dst, ptrdiff_t dstStride, ptrdiff_t refreshColumns) {
  const ptrdiff_t first = std::max<ptrdiff_t>(0, src.width - refreshColumns);
  for (ptrdiff_t y = 0; y < src.height; ++y) {
    for (ptrdiff_t x = first; x < src.width; ++x) {
      dst[y * dstStride + x * kFeaturePlaneCount] = src.row(y)[x];
    }
  }
}

// Each block is the mean of its four quarters, which the plane before holds.
void averageQuarters(const ConstPlane src, uint8_t* dst, ptrdiff_t dstStride,
                     ptrdiff_t refreshColumns, int32_t plane) {
  const ptrdiff_t blockSize = 1 << plane;
  const ptrdiff_t right = blockSize / 2 * kFeaturePlaneCount;
  const ptrdiff_t below = blockSize / 2 * dstStride;
  const ptrdiff_t end = src.width - blockSize + 1;
  // A block reaches blockSize - 1 columns to its right, so the refresh starts before the new
  // columns. With width 20, 2 new columns and plane 3, first is 11, whose block covers columns 11
  // to 18.
  const ptrdiff_t first = std::max<ptrdiff_t>(0, end - refreshColumns);
  for (ptrdiff_t y = 0; y + blockSize <= src.height; ++y) {
    for (ptrdiff_t x = first; x < end; ++x) {
      uint8_t* block = dst + y * dstStride + x * kFeaturePlaneCount + plane;
      const uint8_t* quarter = block - 1;
      const int sum = quarter[0] + quarter[right] + quarter[below] + quarter[below + right];
      *block = static_cast<uint8_t>(sum >> 2);
    }
  }
}

}  // namespace

void buildFeatureImage(const ConstPlane& src, uint8_t* dst, int32_t dstStride,
                       int32_t refreshColumns) {
  copyPixels(src, dst, dstStride, refreshColumns);
  for (int32_t plane = 1; plane < kFeaturePlaneCount; ++plane) {
    averageQuarters(src, dst, dstStride, refreshColumns, plane);
  }
}

}  // namespace qev::face
