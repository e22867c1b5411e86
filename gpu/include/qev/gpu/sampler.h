// Sampler is the descriptor that tells a GPU program how to address and filter a texture. Its words
// have the hardware's layout; nothing here builds or reads them.

#pragma once

#include <array>
#include <cstdint>

namespace qev::gpu {

struct Sampler {
  std::array<uint32_t, 4> words;
};
static_assert(sizeof(Sampler) == 16);

}  // namespace qev::gpu
