// Resampling of a whole plane into another. An empty plane on either side leaves `dst` alone.
#pragma once

#include <cstdint>
#include <span>

#include "image/plane.h"

namespace qev::face {

// The size of the next level of a pyramid that loses no column or row.
constexpr int32_t halfRoundedUp(int32_t size) { return size - size / 2; }

// Positions beyond the border are clamped to it.
void resizeBilinear(const Plane& dst, const ConstPlane& src);

// The resize for callers that do not care which filter does it.
inline void resizeImage(const Plane& dst, const ConstPlane& src) { resizeBilinear(dst, src); }

// Averages 2 x 2 blocks if `src` is exactly twice `dst` in both directions.
void resizeHalfOrBilinear(const Plane& dst, const ConstPlane& src);

// Halves into `work` until less than a halving remains, so that no source pixel is skipped, and
// does the rest bilinearly. Leaves `dst` alone if the levels do not fit.
void resizeWithPyramid(const Plane& dst, const ConstPlane& src, std::span<uint8_t> work);

void resizeNearest(const Plane& dst, const ConstPlane& src);

}  // namespace qev::face
