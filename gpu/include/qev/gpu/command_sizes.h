// For sizing a command buffer beforehand. Each function adds to *count the dwords that the writer
// of the same name writes, in either role, and takes that writer's arguments as far as they matter.

#pragma once

#include <cstdint>

namespace qev::gpu {

void addSetupScreenViewportSize(uint32_t* count);
void addSetSampleLocationsSize(uint32_t* count);

void addFillMemorySize(uint32_t* count, uint64_t dst, uint32_t value, uint32_t bytes);
void addCopyMemorySize(uint32_t* count, uint64_t dst, uint64_t src, uint32_t bytes);
void addFillGdsSize(uint32_t* count);
void addCopyToGdsSize(uint32_t* count);
void addCopyFromGdsSize(uint32_t* count);

// Covers the worst padding. Note that embedData() asks for one dword more than this before it
// writes. Returns 0.
int32_t addEmbedDataSize(uint32_t* count, const void* src, uint32_t dwords, uint32_t log2Alignment);

}  // namespace qev::gpu
