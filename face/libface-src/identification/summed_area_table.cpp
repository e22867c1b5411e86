#include "identification/summed_area_table.h"

namespace qev::face {

UprightTable::UprightTable(uint8_t* storage, const ConstPlane& image)
    : SummedAreaTable(storage, image.width) {
  for (int32_t y = 0; y < image.height; ++y) {
    uint32_t rowSum = 0;
    for (int32_t x = 0; x < image.width; ++x) {
      rowSum += image.row(y)[x];
      set(x, y, rowSum + at(x, y - 1));
    }
  }
}

RotatedTable::RotatedTable(uint8_t* storage, const ConstPlane& image)
    : SummedAreaTable(storage, image.width) {
  const int32_t last = image.width - 1;
  for (int32_t x = 0; x <= last; ++x) {
    set(x, 0, image.pixels[x]);
  }
  for (int32_t y = 1; y < image.height; ++y) {
    const auto tip = [&](int32_t x) -> uint32_t { return image.row(y - 1)[x] + image.row(y)[x]; };
    // At an edge, the triangle beyond it is the same as the one that would be counted twice.
    set(0, y, tip(0) + at(1, y - 1));
    for (int32_t x = 1; x < last; ++x) {
      set(x, y, tip(x) + at(x - 1, y - 1) + at(x + 1, y - 1) - at(x, y - 2));
    }
    set(last, y, tip(last) + at(last - 1, y - 1));
  }
}

}  // namespace qev::face
