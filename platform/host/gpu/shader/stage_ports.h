#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "gpu/drawing/vector4.h"
#include "qev/host/gpu_wave.h"

namespace qev::host::software_gpu {

// What a vertex or a pixel wave has beyond its registers and memory.
struct StagePorts {
  // One input of a pixel program, across the triangle.
  struct Attribute {
    Vector4 atFirstCorner;
    std::array<Vector4, 2> towardsOtherCorners;
  };

  struct Export {
    std::array<Lanes, 4> values;
    bool compressed;  // Then the first two values each hold two 16-bit floats.
    bool done;        // The last position, or the last colour.
  };

  // The targets of exports.
  static constexpr uint32_t kColor0 = 0;
  static constexpr uint32_t kPosition0 = 12;
  static constexpr uint32_t kParameter0 = 32;

  // A pixel wave gets this behind its user data, and must have it in m0 to interpolate. No wave
  // holds more than one triangle here, so the value only says where the attributes are.
  static constexpr uint32_t kPrimitiveMask = 0x180;

  std::vector<Attribute> attributes;
  std::map<uint32_t, Export> exports;
};

}  // namespace qev::host::software_gpu
