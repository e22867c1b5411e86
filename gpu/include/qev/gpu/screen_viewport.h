#pragma once

#include <cstdint>

#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {

// Maps clip space onto a rectangle of the target, with +y at the top, and clips to it. Sets
// viewport 0, its transform control, the screen scissor, the hardware screen offset and the widest
// guard bands that the rasteriser allows. A pixel's depth is z * zScale + zOffset.
void setupScreenViewport(DrawCommandBuffer* commands, uint32_t left, uint32_t top, uint32_t right,
                         uint32_t bottom, float zScale, float zOffset);

}  // namespace qev::gpu
