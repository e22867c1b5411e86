#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "gpu/drawing/vector4.h"
#include "gpu/hardware.h"

namespace qev::host::software_gpu {

// A pixel whose centre a triangle covers.
struct Fragment {
  uint32_t x;
  uint32_t y;
  std::array<float, 2> barycentrics;  // Of the second and the third corner, perspective-correct.
};

using FragmentSink = std::function<void(std::span<const Fragment>)>;

// Takes a triangle from clip space through viewport 0 and the screen scissor, and hands on its
// fragments, at most a wave of them at a time. A centre that lies on an edge belongs to the
// triangle if that is a top or a left edge. Depth plays no part, and as there is no clipper, a
// corner behind the eye or beyond the guard band is a fault.
void rasterise(const RegisterFile& registers, const std::array<Vector4, 3>& positions,
               const FragmentSink& sink);

}  // namespace qev::host::software_gpu
