#include "image/crop_rotated_rect.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "image/fixed_point.h"
#include "image/resize.h"
#include "image/rotate.h"
#include "image/rows.h"

namespace qev::face {
namespace {

// From fractions of `plane` to its pixels.
RotatedRect inPixelsOf(const ConstPlane& plane, const RotatedRect& rect) {
  const auto width = static_cast<float>(plane.width);
  const auto height = static_cast<float>(plane.height);
  return {width * rect.centreX, height * rect.centreY, width * rect.width, height * rect.height,
          rect.rotation};
}

void sample(const Plane& dst, const ConstPlane& level, const RotatedRect& pixels) {
  const auto fixed = [](float value) { return truncateToInt(value * kFixedOne); };
  cropRotated(dst, level, fixed(pixels.centreX), fixed(pixels.centreY), fixed(pixels.width),
              fixed(pixels.height), fixed(-pixels.rotation), kOutsideGrey);
}

bool needsHalving(float rectWidth, const Plane& dst) {
  return rectWidth / 2 > static_cast<float>(dst.width);
}

// The power of two by which halving will shrink the rectangle; no source is wider than the cap.
int64_t reductionFor(float rectWidth, const Plane& dst) {
  int64_t reduction = 1;
  for (; needsHalving(rectWidth, dst) && reduction <= kInt32Max; rectWidth /= 2) {
    reduction *= 2;
  }
  return reduction;
}

struct Extent {
  int32_t start;
  int32_t size;  // not positive if the rectangle lies beyond the source
};

// The source pixels along one axis that cover a rectangle with a pixel to spare. A multiple of the
// reduction halves exactly.
Extent coveringExtent(float centre, float size, int64_t reduction, int32_t srcSize) {
  const int32_t start = std::max(0, truncateToInt(centre - size / 2 - 1));
  const int64_t wanted = roundUp<int64_t>(truncateToInt(size + 2), reduction);
  return {start, static_cast<int32_t>(std::min<int64_t>(wanted, srcSize - start))};
}

float boundingSize(float halfFirstEdge, float halfSecondEdge) {
  return 2 * std::max(std::abs(halfFirstEdge - halfSecondEdge),
                      std::abs(halfFirstEdge + halfSecondEdge));
}

// Places each level behind the one that it is made from. Odd sizes round up, so the levels of a
// narrow crop can outgrow the block; the next then goes to the front, over levels that are spent.
class LevelPlacer {
 public:
  explicit LevelPlacer(std::span<uint8_t> block) : block_(block) {}

  std::optional<Plane> place(int32_t width, int32_t height) {
    const size_t size = static_cast<size_t>(width) * height;
    if (size <= block_.size() - currentEnd_) {
      currentStart_ = currentEnd_;
    } else if (size <= currentStart_) {
      currentStart_ = 0;
    } else {
      return std::nullopt;
    }
    currentEnd_ = currentStart_ + size;
    return Plane::packed(block_.data() + currentStart_, width, height);
  }

 private:
  std::span<uint8_t> block_;
  size_t currentStart_ = 0;
  size_t currentEnd_ = 0;
};

// `rectWidth` is a fraction of the level's width.
ConstPlane halveUntilSmall(std::span<uint8_t> pyramid, ConstPlane level, float rectWidth,
                           const Plane& dst) {
  LevelPlacer placer(pyramid);
  do {
    const auto next = placer.place(halfRoundedUp(level.width), halfRoundedUp(level.height));
    if (!next) {
      break;
    }
    resizeHalfOrBilinear(*next, level);
    level = *next;
  } while (level.width > 1 && 2 * int64_t{level.width} > dst.width &&
           needsHalving(static_cast<float>(level.width) * rectWidth, dst));
  return level;
}

void cropThroughPyramid(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                        const RotatedRect& pixels) {
  const float sin = std::sin(pixels.rotation);
  const float cos = std::cos(pixels.rotation);
  const float boundsWidth = boundingSize(pixels.width / 2 * cos, pixels.height / 2 * sin);
  const float boundsHeight = boundingSize(pixels.width / 2 * sin, pixels.height / 2 * cos);
  const int64_t reduction = reductionFor(pixels.width, dst);
  const Extent columns = coveringExtent(pixels.centreX, boundsWidth, reduction, src.width);
  const Extent rows = coveringExtent(pixels.centreY, boundsHeight, reduction, src.height);
  if (columns.size <= 0 || rows.size <= 0) {
    fillRows(dst, kOutsideGrey);
    return;
  }

  const auto cropWidth = static_cast<float>(columns.size);
  const auto cropHeight = static_cast<float>(rows.size);
  const RotatedRect inCrop = {(pixels.centreX - static_cast<float>(columns.start)) / cropWidth,
                              (pixels.centreY - static_cast<float>(rows.start)) / cropHeight,
                              pixels.width / cropWidth, pixels.height / cropHeight,
                              pixels.rotation};
  const ConstPlane crop = src.region(columns.start, rows.start, columns.size, rows.size);
  const ConstPlane level = halveUntilSmall(pyramid, crop, inCrop.width, dst);
  sample(dst, level, inPixelsOf(level, inCrop));
}

}  // namespace

void cropRotatedRect(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                     const RotatedRect& rect) {
  const RotatedRect pixels = inPixelsOf(src, rect);
  if (!allFinite(pixels.centreX, pixels.centreY, pixels.width, pixels.height, pixels.rotation)) {
    fillRows(dst, kOutsideGrey);
  } else if (needsHalving(pixels.width, dst)) {
    cropThroughPyramid(pyramid, dst, src, pixels);
  } else {
    sample(dst, src, pixels);
  }
}

}  // namespace qev::face
