#pragma once

#include <cstdint>

#include "qev/gpu/sample_locations.h"

namespace qev::gpu {

// The standard pattern of 1 to 16 samples, and how far its samples lie from the pixel's centre at
// most. A `log2Samples` above 4 gives the zero pattern and leaves *maxDistanceOut alone.
void getSampleLocations(SampleLocations* out, uint32_t* maxDistanceOut, uint32_t log2Samples);

}  // namespace qev::gpu
