// Tables that give the sum of any rectangle of an image in four reads.
#pragma once

#include <cstdint>

#include "frame/unaligned.h"
#include "image/plane.h"

namespace qev::face {

struct PixelRect {
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
};

// Entries wrap, which their differences do not mind.
class SummedAreaTable {
 public:
  static constexpr uint64_t kBytesPerPixel = sizeof(uint32_t);

 protected:
  SummedAreaTable(uint8_t* storage, int32_t width)
      : entries_(reinterpret_cast<Unaligned<uint32_t>*>(storage)), width_(width) {}

  // There is nothing above the image or left of it.
  uint32_t at(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 ? entries_[y * width_ + x].get() : 0;
  }
  void set(int32_t x, int32_t y, uint32_t sum) { entries_[y * width_ + x] = sum; }

 private:
  Unaligned<uint32_t>* entries_;
  int32_t width_;
};

// An entry sums the pixels at or above and left of its own.
class UprightTable : public SummedAreaTable {
 public:
  UprightTable(uint8_t* storage, const ConstPlane& image);

  static bool fits(const PixelRect& rect, int32_t imageWidth, int32_t imageHeight) {
    return rect.x >= 0 && rect.y >= 0 && rect.x + rect.width <= imageWidth &&
           rect.y + rect.height <= imageHeight;
  }

  uint32_t sum(const PixelRect& rect) const {
    const int32_t left = rect.x - 1;
    const int32_t top = rect.y - 1;
    const int32_t right = left + rect.width;
    const int32_t bottom = top + rect.height;
    return at(right, bottom) - at(left, bottom) - at(right, top) + at(left, top);
  }
};

// For rectangles turned by 45 degrees: (x, y) is the top corner, the width runs down to the right
// and the height down to the left. An entry sums the triangle that widens upward from its pixel.
class RotatedTable : public SummedAreaTable {
 public:
  // The image is at least two pixels wide.
  RotatedTable(uint8_t* storage, const ConstPlane& image);

  static bool fits(const PixelRect& rect, int32_t imageWidth, int32_t imageHeight) {
    return rect.x - rect.height >= 0 && rect.x + rect.width < imageWidth && rect.y >= 0 &&
           rect.y + rect.width + rect.height <= imageHeight;
  }

  uint32_t sum(const PixelRect& rect) const {
    const auto& [x, y, width, height] = rect;
    const int32_t top = y - 1;
    return at(x, top) + at(x + width - height, top + width + height) -
           at(x - height, top + height) - at(x + width, top + width);
  }
};

}  // namespace qev::face
