// Small blocks of floats in work memory, and the separable filters that take their gradients.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/geometry.h"
#include "frame/unaligned.h"
#include "image/plane.h"

namespace qev::face {

struct FloatPatch {
  StoredF32* values;
  int32_t width;
  int32_t height;
  int32_t stride;

  StoredF32* row(ptrdiff_t y) const { return values + y * stride; }

  // Without `columns` at the left and at the right, and `rows` at the top and at the bottom.
  FloatPatch inset(int32_t columns, int32_t rows) const {
    return {row(rows) + columns, width - 2 * columns, height - 2 * rows, stride};
  }
};

// Bilinear samples a pixel apart, the first at `origin`. Beyond the image its border repeats.
void samplePatch(const FloatPatch& out, const ConstPlane& image, Point origin);

struct FilterTaps {
  float before;
  float centre;
  float after;
};

// Each reads one value beyond `in` at both ends of the direction that it filters, and `out` has the
// size of `in`. Only the two that work along rows may run in place.
void filterRows3(const FloatPatch& out, const FloatPatch& in, FilterTaps taps);
void filterColumns3(const FloatPatch& out, const FloatPatch& in, FilterTaps taps);
void diffRows(const FloatPatch& out, const FloatPatch& in);
void diffColumns(const FloatPatch& out, const FloatPatch& in);

}  // namespace qev::face
