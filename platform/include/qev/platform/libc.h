// What the system's C library offers beyond the standard: memory spaces and the debug output.

#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::libc {

// An allocator confined to one region. Any thread may use it.
using MspaceHandle = struct MspaceObject*;

inline constexpr size_t kMspaceAlignment = 16;

// Both figures include each block's bookkeeping.
struct MspaceStats {
  size_t peakBytesInUse = 0;
  size_t bytesInUse = 0;
};

// Returns null if the region is not aligned to kMspaceAlignment or cannot hold a single block.
QEV_EXPORT MspaceHandle createMspace(const char* name, void* base, size_t size);
// Blocks still allocated go with it.
QEV_EXPORT void destroyMspace(MspaceHandle mspace);
// Returns an aligned block, also for size 0, or null when there is no room.
QEV_EXPORT void* mspaceAllocate(MspaceHandle mspace, size_t size);
// `block` may be null.
QEV_EXPORT void mspaceFree(MspaceHandle mspace, void* block);
QEV_EXPORT int32_t getMspaceStats(MspaceHandle mspace, MspaceStats* stats);

QEV_EXPORT void print(const char* format, ...) __attribute__((format(printf, 1, 2)));
QEV_EXPORT void vprint(const char* format, va_list arguments);

}  // namespace qev::inline platform::libc
