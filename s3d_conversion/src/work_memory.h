#pragma once

#include <cstdint>

#include "qev/gpu/graphics_context.h"

namespace qev::s3d {

// The bytes of work memory that a conversion needs, all of it in the GPU region.
uint64_t workMemorySize();

// Builds a graphics context in the work memory, and records what comes before the first eye.
gpu::GraphicsContext* beginFrame(void* workMemory);

}  // namespace qev::s3d
