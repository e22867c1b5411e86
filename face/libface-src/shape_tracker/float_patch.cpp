/*
 * Samples image patches at fractional positions and runs filters of three taps over them. The
 * public filters pair one of two walks, along rows or along columns, with a kernel that either
 * weights the three values or takes their difference.
 */
#include "shape_tracker/float_patch.h"

#include <algorithm>

#include "frame/numeric.h"

namespace qev::face {
namespace {

// Truncation goes towards 0, so negatives need one less: -0.3 gives cell -1 and a fraction of 0.7.
// A whole -2 gives cell -3 and a fraction of 1, which mixes to the same sample.
int64_t cellOf(float position) { return int64_t{truncateToInt(position)} - (position < 0 ? 1 : 0); }

// Needs a size of at least 1. The 64-bit index leaves room for adding offsets to far positions.
int64_t nearestInside(int64_t index, int32_t size) {
  return std::clamp<int64_t>(index, 0, size - 1);
}

float mix(float first, float second, float share) { return first + share * (second - first); }

// Carries its inputs along, since the output may be overwriting them.
template <typename Kernel>
void alongRows(const FloatPatch out, const FloatPatch in, Kernel kernel) {
  for (int32_t y = 0; y < in.height; ++y) {
    const StoredF32* source = in.row(y);
    float before = source[-1];
    float centre = source[0];
    for (int32_t x = 0; x < in.width; ++x) {
      const float after = source[x + 1];
      out.row(y)[x] = kernel(before, centre, after);
      before = centre;
      centre = after;
    }
  }
}

// Reads the row above from memory, so running in place would feed it values that are already
// filtered.
template <typename Kernel>
void alongColumns(const FloatPatch out, const FloatPatch in, Kernel kernel) {
  for (int32_t y = 0; y < in.height; ++y) {
    for (int32_t x = 0; x < in.width; ++x) {
      out.row(y)[x] = kernel(in.row(y - 1)[x], in.row(y)[x], in.row(y + 1)[x]);
    }
  }
}

auto weightedBy(FilterTaps taps) {
  // Captured by value, since the kernel outlives the parameter.
  return [taps](float before, float centre, float after) {
    return taps.before * before + taps.centre * centre + taps.after * after;
  };
}

// Not halved: a ramp that rises by 1 for each pixel gives 2.
constexpr auto kDifference = [](float before, float, float after) { return after - before; };

}  // namespace

void samplePatch(const FloatPatch& out, const ConstPlane& image, Point origin) {
  constexpr float kLeastFraction = 0.0001f;
  const int64_t left = cellOf(origin.x);
  const int64_t top = cellOf(origin.y);
  // Never quite 0 across, unlike `down`: at a whole x, neighbours of 10 and 20 give about 10.001.
  const float right = std::max(origin.x - static_cast<float>(left), kLeastFraction);
  const float down = origin.y - static_cast<float>(top);
  const int32_t width = out.width;
  const int32_t imageWidth = image.width;
  for (int32_t y = 0; y < out.height; ++y) {
    const uint8_t* upper = image.row(nearestInside(top + y, image.height));
    const uint8_t* lower = image.row(nearestInside(top + y + 1, image.height));
    const auto columnAt = [=](int64_t x) {
      const int64_t column = nearestInside(x, imageWidth);
      return mix(upper[column], lower[column], down);
    };
    StoredF32* samples = out.row(y);
    // Each column's vertical mix serves two samples, as the right side of one and the left side of
    // the next.
    float here = columnAt(left);
    for (int32_t x = 0; x < width; ++x) {
      const float next = columnAt(left + x + 1);
      samples[x] = mix(here, next, right);
      here = next;
    }
  }
}

void filterRows3(const FloatPatch& out, const FloatPatch& in, FilterTaps taps) {
  alongRows(out, in, weightedBy(taps));
}

void filterColumns3(const FloatPatch& out, const FloatPatch& in, FilterTaps taps) {
  alongColumns(out, in, weightedBy(taps));
}

void diffRows(const FloatPatch& out, const FloatPatch& in) { alongRows(out, in, kDifference); }

void diffColumns(const FloatPatch& out, const FloatPatch& in) {
  alongColumns(out, in, kDifference);
}

}  // namespace qev::face
