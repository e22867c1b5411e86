#include "scanner/window_fetcher.h"

#include <algorithm>
#include <cstring>

#include "image/feature_image.h"
#include "image/rows.h"

namespace qev::face {
namespace {

template <size_t kWidth>
void copyNarrowRows(const Plane dst, const ConstPlane src) {
  for (int32_t y = 0; y < dst.height; ++y) {
    std::memcpy(dst.row(y), src.row(y), kWidth);
  }
}

// At the usual steps, calling memcpy for each row would cost more than the classifier does.
void copyColumns(const Plane& dst, const ConstPlane& src) {
  switch (dst.width) {
    case 1:
      return copyNarrowRows<1>(dst, src);
    case 2:
      return copyNarrowRows<2>(dst, src);
    default:
      return copyRows(dst, src.pixels, src.stride);
  }
}

}  // namespace

WindowFetcher::WindowFetcher(int32_t windowWidth, bool featurePlanes)
    : windowWidth_(windowWidth), pixelSize_(bytesPerPixel(featurePlanes)) {}

size_t WindowFetcher::stripSize(int32_t imageHeight, int32_t travel) const {
  return (imageHeight + 2 * marginY_) * rowSize() + travel * pixelSize_;
}

// Filling everything pads all four sides at once. It also gives a value to the feature bytes that
// are never built, which a classifier may sample all the same.
void WindowFetcher::begin(const ConstPlane& image, std::span<uint8_t> strip, int32_t x) const {
  std::memset(strip.data(), kPadding, strip.size());
  fetch(image, strip.data(), x, std::max(0, -x), std::min(windowWidth_, image.width - x));
}

void WindowFetcher::advance(const ConstPlane& image, uint8_t* start, int32_t x,
                            int32_t step) const {
  const int32_t firstNew = std::max(0, windowWidth_ - step);
  pad(start, 0, marginY_, firstNew, windowWidth_);
  pad(start, marginY_ + image.height, marginY_, firstNew, windowWidth_);

  // Once one new column is past the right edge, all of them count as outside.
  const bool pastRightEdge = x > image.width - windowWidth_;
  const int32_t firstInside = pastRightEdge ? windowWidth_ : std::clamp(-x, firstNew, windowWidth_);
  pad(start, marginY_, image.height, firstNew, firstInside);
  fetch(image, start, x, firstInside, windowWidth_);
}

void WindowFetcher::pad(uint8_t* start, int32_t firstRow, int32_t rowCount, int32_t first,
                        int32_t end) const {
  if (rowCount > 0 && first < end) {
    fillRows({start + firstRow * rowSize() + first * pixelSize_,
              static_cast<int32_t>((end - first) * pixelSize_), rowCount,
              static_cast<int32_t>(rowSize())},
             kPadding);
  }
}

void WindowFetcher::fetch(const ConstPlane& image, uint8_t* start, int32_t x, int32_t first,
                          int32_t end) const {
  if (first >= end) {
    return;
  }
  uint8_t* imageRows = start + marginY_ * rowSize();
  const auto stride = static_cast<int32_t>(rowSize());
  if (pixelSize_ == 1) {
    copyColumns({imageRows + first, end - first, image.height, stride},
                image.region(x + first, 0, end - first, image.height));
    return;
  }
  // New columns complete blocks that start further left, so all that is inside the image is passed.
  const int32_t lead = std::max(0, -x);
  buildFeatureImage(image.region(x + lead, 0, end - lead, image.height),
                    imageRows + lead * pixelSize_, stride, end - first);
}

}  // namespace qev::face
