#pragma once

#include <cstdint>
#include <span>

#include "gpu/drawing/surface.h"
#include "gpu/drawing/vector4.h"

namespace qev::host::software_gpu {

// Filters the first level of a 2-D texture bilinearly, with a border of transparent black.
class Sampler {
 public:
  // From the eight words of a texture and the four of a sampler. Throws a fault if they ask for
  // anything else, or for channels that are not normalised integers.
  Sampler(std::span<const uint32_t> texture, std::span<const uint32_t> sampler);

  // The texture spans 0 to 1 on both axes.
  Vector4 sample(float across, float down) const;

 private:
  struct Format;

  static const Format& formatOf(std::span<const uint32_t> texture);

  // The channels as the integers that are stored.
  Vector4 texel(int32_t x, int32_t y) const;
  Vector4 normaliseAndSelect(const Vector4& stored) const;

  const Format& format_;
  uint32_t width_;
  uint32_t height_;
  uint32_t selectors_;
  Surface surface_;
};

}  // namespace qev::host::software_gpu
