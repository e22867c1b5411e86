// The software GPU addresses linear surfaces itself. Where the elements of a tiled one lie it has
// to be told, or a draw that touches the surface is a fault.

#pragma once

#include <cstdint>
#include <functional>

#include "qev/platform/export.h"

namespace qev::host {

// Bytes from the start of a surface to its element (x, y). It runs on the GPU's thread.
using ElementOffset = std::function<uint64_t(uint32_t x, uint32_t y)>;

// While it lives, it serves every descriptor that names this address and this tile mode.
class QEV_EXPORT TiledSurface {
 public:
  TiledSurface(uint64_t address, uint32_t tileMode, ElementOffset offsetOf);
  ~TiledSurface();
  TiledSurface(const TiledSurface&) = delete;
  TiledSurface& operator=(const TiledSurface&) = delete;

 private:
  uint64_t address_;
  uint32_t tileMode_;
};

}  // namespace qev::host
