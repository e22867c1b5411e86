#pragma once

#include <array>
#include <cstdint>

#include "gpu/drawing/surface.h"
#include "gpu/hardware.h"

namespace qev::host::software_gpu {

// Red, green, blue and alpha as 16-bit floats.
using HalfColor = std::array<uint16_t, 4>;

// Stores pixels in colour target 0.
class ColorWriter {
 public:
  // Throws a fault unless the target has four channels, of 8 normalised bits or 16-bit floats.
  explicit ColorWriter(const RegisterFile& registers);

  void write(uint32_t x, uint32_t y, HalfColor color) const;

 private:
  bool storesHalves_;
  bool swapsRedAndBlue_;
  Surface surface_;
};

}  // namespace qev::host::software_gpu
