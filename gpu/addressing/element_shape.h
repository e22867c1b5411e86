// Layout works in elements: one texel, a run of 8 one-bit texels or a compressed block of 4 x 4.

#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "addressing/arithmetic.h"
#include "qev/gpu/data_format.h"
#include "qev/gpu/surface_info.h"

namespace qev::gpu {

struct ElementShape {
  constexpr bool packsTexels() const { return width > 1; }
  constexpr bool isBlock() const { return height > 1; }

  // The elements that cover so many texels.
  constexpr uint64_t countColumns(uint32_t texels) const { return divideRoundingUp(texels, width); }
  constexpr uint64_t countRows(uint32_t texels) const { return divideRoundingUp(texels, height); }

  uint32_t bits;
  uint32_t width = 1;  // texels
  uint32_t height = 1;
};

// Empty when the request says that it is block-compressed with a size that no such format has.
constexpr std::optional<ElementShape> findElementShape(const TilingParameters& parameters) {
  const uint32_t bitsPerTexel = parameters.bitsPerElement;
  if (!parameters.isBlockCompressed || bitsPerTexel == 16) {
    return ElementShape{.bits = bitsPerTexel};
  }
  if (bitsPerTexel == 1) {
    return ElementShape{.bits = 8, .width = 8};
  }
  if (bitsPerTexel == 4 || bitsPerTexel == 8) {
    return ElementShape{.bits = bitsPerTexel * 16, .width = 4, .height = 4};
  }
  return std::nullopt;
}

// Fills the two fields that findElementShape() reads.
inline void setElementFormat(TilingParameters& parameters, DataFormat format) {
  parameters.bitsPerElement = format.getBitsPerTexel();
  parameters.isBlockCompressed = format.getTexelsPerElement() > 1;
}

}  // namespace qev::gpu
