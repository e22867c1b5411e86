#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "image/plane.h"

namespace qev::face {

// Keeps a strip of the image, one window wide and of full height, in which every window of a
// column is contiguous, as the classifiers' sample offsets expect.
//
// The strip has no gaps between its rows, and it moves right by moving its start. With a window of
// four pixels and a step of one:
//
//   before   a0 a1 a2 a3 b0 b1 b2 b3 c0 c1 c2 c3
//   after       a1 a2 a3 A4 b1 b2 b3 B4 c1 c2 c3 C4
//
// Each row's new pixels land on those that the next row has just dropped, so a step costs `step`
// pixels for each row, not a window.
//
// Windows may hang over the image's edges, where they read kPadding.
class WindowFetcher {
 public:
  static constexpr uint8_t kPadding = 0xc0;

  WindowFetcher() = default;
  WindowFetcher(int32_t windowWidth, bool featurePlanes);

  // Rows of padding above and below the image. Columns of padding follow from `x` alone.
  void setMargins(int32_t marginY) { marginY_ = marginY; }

  ptrdiff_t pixelSize() const { return pixelSize_; }
  ptrdiff_t rowSize() const { return windowWidth_ * pixelSize_; }

  // The bytes that a strip passes over when it moves `travel` pixels in all.
  size_t stripSize(int32_t imageHeight, int32_t travel) const;

  // Starts `strip` on the columns from `x`.
  void begin(const ConstPlane& image, std::span<uint8_t> strip, int32_t x) const;

  // Fetches the columns that are new to a strip whose `start` has moved by `step` pixels, to `x`.
  void advance(const ConstPlane& image, uint8_t* start, int32_t x, int32_t step) const;

 private:
  // Both take a range of the window's columns.
  void pad(uint8_t* start, int32_t firstRow, int32_t rowCount, int32_t first, int32_t end) const;
  void fetch(const ConstPlane& image, uint8_t* start, int32_t x, int32_t first, int32_t end) const;

  int32_t windowWidth_ = 0;
  ptrdiff_t pixelSize_ = 1;
  int32_t marginY_ = 0;
};

}  // namespace qev::face
