/*
 * Describes a rectangle of bytes without owning them. Copies and regions share the same pixels,
 * and the stride, not the width, leads from one row to the next.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::face {

// A view of an 8-bit image whose rows are `stride` bytes apart.
template <typename Byte>
struct BasicPlane {
  Byte* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;

  static BasicPlane packed(Byte* pixels, int32_t width, int32_t height) {
    return {pixels, width, height, width};
  }

  bool empty() const { return width <= 0 || height <= 0; }
  Byte* row(ptrdiff_t y) const { return pixels + y * stride; }

  // Nothing is clipped here, so the caller keeps the region inside the plane.
  BasicPlane region(int32_t x, int32_t y, int32_t regionWidth, int32_t regionHeight) const {
    return {row(y) + x, regionWidth, regionHeight, stride};
  }

  operator BasicPlane<const uint8_t>() const { return {pixels, width, height, stride}; }
};

using Plane = BasicPlane<uint8_t>;
using ConstPlane = BasicPlane<const uint8_t>;

}  // namespace qev::face
