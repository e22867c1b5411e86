/*
 * Resamples one plane into another by bilinear mixing, by averaging 2 x 2 blocks or by picking the
 * nearest pixel. The bilinear path turns each destination column and row into a pair of source
 * indices and a fraction, then mixes four pixels per output byte. The pyramid path averages blocks
 * repeatedly, packing each level into the work memory behind the one before, and leaves the last
 * step to the bilinear path.
 */
#include "image/resize.h"

#include <algorithm>
#include <array>

#include "image/fixed_point.h"

namespace qev::face {
namespace {

// The two source columns, or rows, that a destination column or row mixes.
struct Tap {
  int32_t first;
  int32_t second;
  uint32_t fraction;
};

class ResizeAxis {
 public:
  ResizeAxis(int32_t dstSize, int32_t srcSize)
      : step_(toFixed(srcSize) / dstSize),
        lastPosition_(std::max<int64_t>(toFixed(srcSize - 1) - 1, 0)),
        neighbour_(srcSize > 1 ? 1 : 0) {}

  Tap tap(int64_t index) const {
    // Maps the middle of a destination pixel to the source, then steps back half a pixel because
    // source values sit at pixel centres. From 4 pixels to 2 the step is 2048, so index 0 gives
    // 1024 - 512 = 512, an equal mix of pixels 0 and 1.
    const int64_t centre = index * step_ + (step_ >> 1) - kFixedHalf;
    const int64_t position = std::clamp<int64_t>(centre, 0, lastPosition_);
    const auto first = static_cast<int32_t>(position >> kFixedShift);
    return {first, first + neighbour_, fractionOf(position)};
  }

 private:
  int64_t step_;
  int64_t lastPosition_;  // the last that still has a neighbour
  int32_t neighbour_;     // a source of one pixel is its own neighbour
};

void resizeRow(uint8_t* dst, std::span<const Tap> columns, const ConstPlane& src, const Tap row) {
  const uint8_t* top = src.row(row.first);
  const uint8_t* bottom = src.row(row.second);
  for (const Tap column : columns) {
    const uint32_t upper = blend(top[column.first], top[column.second], column.fraction);
    const uint32_t lower = blend(bottom[column.first], bottom[column.second], column.fraction);
    *dst++ = static_cast<uint8_t>(blend(upper, lower, row.fraction) >> (2 * kFixedShift));
  }
}

// `src` has at least twice the columns and rows of `dst`.
void averageBlocks(const Plane dst, const ConstPlane src) {
  for (ptrdiff_t y = 0; y < dst.height; ++y) {
    const uint8_t* top = src.row(2 * y);
    const uint8_t* bottom = src.row(2 * y + 1);
    uint8_t* __restrict out = dst.row(y);
    for (ptrdiff_t x = 0; x < dst.width; ++x) {
      const int sum = top[2 * x] + top[2 * x + 1] + bottom[2 * x] + bottom[2 * x + 1];
      out[x] = static_cast<uint8_t>(sum >> 2);
    }
  }
}

bool exceedsTwice(int32_t srcSize, int32_t dstSize) {
  // An exact factor of two does not count, because the bilinear step then still weighs every
  // source pixel.
  return 0.5f * static_cast<float>(srcSize) > static_cast<float>(dstSize);
}

}  // namespace

// Works in bands of columns, whose taps are computed once and fit on the stack.
void resizeBilinear(const Plane& dst, const ConstPlane& src) {
  if (dst.empty() || src.empty()) {
    return;
  }
  constexpr int64_t kBandWidth = 128;
  const ResizeAxis across(dst.width, src.width);
  const ResizeAxis down(dst.height, src.height);
  std::array<Tap, kBandWidth> taps;
  for (int64_t left = 0; left < dst.width; left += kBandWidth) {
    const std::span<Tap> columns(taps.data(), std::min(kBandWidth, dst.width - left));
    for (size_t i = 0; i < columns.size(); ++i) {
      columns[i] = across.tap(left + static_cast<int64_t>(i));
    }
    for (int32_t y = 0; y < dst.height; ++y) {
      resizeRow(dst.row(y) + left, columns, src, down.tap(y));
    }
  }
}

void resizeHalfOrBilinear(const Plane& dst, const ConstPlane& src) {
  // The products are 64 bits wide so that doubling a large destination size cannot overflow.
  if (src.width == 2 * int64_t{dst.width} && src.height == 2 * int64_t{dst.height}) {
    averageBlocks(dst, src);
  } else {
    resizeBilinear(dst, src);
  }
}

void resizeWithPyramid(const Plane& dst, const ConstPlane& src, std::span<uint8_t> work) {
  ConstPlane current = src;
  // Both directions are halved together, even if only one is too large. From 1000 x 100 to 100 x
  // 100 the levels are 500 x 50, 250 x 25 and 125 x 12, and the last step enlarges the height
  // again.
  while (exceedsTwice(current.width, dst.width) || exceedsTwice(current.height, dst.height)) {
    // An odd last column or row is dropped by the division.
    const Plane next = Plane::packed(work.data(), current.width / 2, current.height / 2);
    // A side of one pixel cannot be halved, so the bilinear step takes over from the level
    // reached.
    if (next.empty()) {
      break;
    }
    const size_t size = static_cast<size_t>(next.width) * next.height;
    if (size > work.size()) {
      return;
    }
    averageBlocks(next, current);
    current = next;
    work = work.subspan(size);
  }
  resizeBilinear(dst, current);
}

void resizeNearest(const Plane& dst, const ConstPlane& src) {
  if (src.empty()) {
    return;
  }
  for (int64_t y = 0; y < dst.height; ++y) {
    // The index rounds down and stays below src.height, since y is below dst.height. An empty
    // destination never gets as far as the division.
    const uint8_t* srcRow = src.row(y * src.height / dst.height);
    for (int64_t x = 0; x < dst.width; ++x) {
      dst.row(y)[x] = srcRow[x * src.width / dst.width];
    }
  }
}

}  // namespace qev::face
