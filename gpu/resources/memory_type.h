// The memory type of a resource, as buffers and textures take it. Each spreads the bits over its
// words in its own way.

#pragma once

#include <cstdint>

namespace qev::gpu::memory_type {

inline constexpr uint32_t kKindMask = 0x13;
inline constexpr uint32_t kFlagA = 0x0C;
inline constexpr uint32_t kFlagB = 0x60;

inline constexpr uint32_t kDefault = 0x10;
inline constexpr uint32_t kRing = kFlagB;
inline constexpr uint32_t kTessFactors = 0x01 | kFlagA | kFlagB;

constexpr uint32_t fromFields(uint32_t kind, bool flagA, bool flagB) {
  return (kind & kKindMask) | (flagA ? kFlagA : 0) | (flagB ? kFlagB : 0);
}

}  // namespace qev::gpu::memory_type
