/*
 * Adds up the dwords that commands will take, so that a caller can size a buffer before writing.
 * Each function adds to the caller's running count, which must therefore be initialised, and none
 * of them writes a command.
 */
#include "qev/gpu/command_sizes.h"

#include "qev/gpu/work_command_buffer.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kDmaDwords = 7;

uint32_t chunkedDmaDwords(uint32_t bytes) {
  // Rounds up by testing the remainder, since adding to the byte count first could overflow near
  // 2^32. Zero bytes need no chunk and add nothing, while one byte beyond a full chunk costs
  // another 7 dwords.
  const uint32_t chunks = bytes / kMaxDmaChunkBytes + (bytes % kMaxDmaChunkBytes != 0 ? 1 : 0);
  return kDmaDwords * chunks;
}

}  // namespace

void addSetupScreenViewportSize(uint32_t* count) { *count += 28; }

void addSetSampleLocationsSize(uint32_t* count) { *count += 25; }

void addFillMemorySize(uint32_t* count, uint64_t, uint32_t, uint32_t bytes) {
  *count += chunkedDmaDwords(bytes);
}

void addCopyMemorySize(uint32_t* count, uint64_t, uint64_t, uint32_t bytes) {
  *count += chunkedDmaDwords(bytes);
}

void addFillGdsSize(uint32_t* count) { *count += kDmaDwords; }

void addCopyToGdsSize(uint32_t* count) { *count += kDmaDwords; }

void addCopyFromGdsSize(uint32_t* count) { *count += kDmaDwords; }

int32_t addEmbedDataSize(uint32_t* count, const void*, uint32_t dwords, uint32_t log2Alignment) {
  constexpr uint32_t kLeadDwords = 2;  // The NOP's header and the marker.
  constexpr uint32_t kDwordsOf32BitSize = 0x3FFFFFFF;
  *count += kLeadDwords + (1u << log2Alignment) / 4 + (dwords & kDwordsOf32BitSize);
  return 0;
}

}  // namespace qev::gpu
