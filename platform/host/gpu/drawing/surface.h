#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "qev/host/tiled_surface.h"

namespace qev::host::software_gpu {

// The memory of a texture or a colour target. Like the hardware, it does not know where the surface
// ends: only leaving the GPU-visible mapping is a fault.
class Surface {
 public:
  // `pitch` counts elements.
  Surface(uint64_t address, uint32_t tileMode, uint32_t pitch, uint32_t bytesPerElement);

  std::byte* element(uint32_t x, uint32_t y) const {
    const uint64_t offset =
        tiledOffset_ ? tiledOffset_(x, y) : (uint64_t{y} * pitch_ + x) * bytesPerElement_;
    if (offset + bytesPerElement_ > memory_.size()) {
      rejectElement(x, y);
    }
    return memory_.data() + offset;
  }

 private:
  [[noreturn]] void rejectElement(uint32_t x, uint32_t y) const;

  std::span<std::byte> memory_;  // Up to the end of the mapping.
  uint32_t pitch_;
  uint32_t bytesPerElement_;
  ElementOffset tiledOffset_;  // Empty for a linear surface.
};

}  // namespace qev::host::software_gpu
