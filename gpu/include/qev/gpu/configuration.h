// What kind of GPU this process runs on. The platform is asked once, on the first call from any
// thread, and the answers never change.

#pragma once

#include <cstdint>

namespace qev::gpu {

enum class GpuMode : uint32_t { kBase = 0, kEnhanced = 1 };

GpuMode getGpuMode();

uint32_t getShaderEngineCount();  // 2, or 4 in the enhanced mode
uint32_t getIaInstanceCount();    // 1, or 2
uint32_t getTccInstanceCount();   // 8, or 16
uint32_t getTcaInstanceCount();

// Whether the performance-counter writers emit real packets rather than placeholders.
bool isPerfCounterAccessEnabled();

}  // namespace qev::gpu
