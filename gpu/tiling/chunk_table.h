// A thin micro tile in chunks of 64 bytes: the largest pieces that no tile split and no pipe
// interleave ever cuts.

#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "tiling/element_order.h"

namespace qev::gpu {

inline constexpr uint32_t kChunkBytes = 64;
inline constexpr uint32_t kMaxChunks = 16;

struct MicroTileChunks {
  // Of the chunk's first element, from the tile's corner.
  struct Position {
    uint8_t dx;
    uint8_t dy;
    uint8_t dz;
    uint8_t reserved;
  };

  uint32_t count;
  std::array<Position, kMaxChunks> entries;
};

class MicroTileChunkTable {
 public:
  constexpr MicroTileChunkTable() {
    for (uint32_t mode = 0; mode < kNumModes; ++mode) {
      for (uint32_t log2Bytes = 0; log2Bytes < kNumSizes; ++log2Bytes) {
        records_[mode][log2Bytes] = listChunks(MicroTileMode{mode}, 1u << log2Bytes);
      }
    }
  }

  // For display, thin or depth tiling, and 1, 2, 4, 8 or 16 bytes.
  constexpr const MicroTileChunks& get(MicroTileMode mode, uint32_t bytesPerElement) const {
    return records_[static_cast<uint32_t>(mode)][std::countr_zero(bytesPerElement)];
  }

 private:
  static constexpr uint32_t kNumModes = 3;
  static constexpr uint32_t kNumSizes = 5;

  static constexpr MicroTileChunks listChunks(MicroTileMode mode, uint32_t bytesPerElement) {
    const std::optional<BitOrder> order = findBitOrder(mode, bytesPerElement * 8);
    MicroTileChunks chunks{};
    chunks.count = order ? kMicroTileElements * bytesPerElement / kChunkBytes : 0;
    for (uint32_t chunk = 0; chunk < chunks.count; ++chunk) {
      const TilePlace first = toPlace(*order, chunk * kChunkBytes / bytesPerElement);
      chunks.entries[chunk].dx = static_cast<uint8_t>(columnOf(first));
      chunks.entries[chunk].dy = static_cast<uint8_t>(rowOf(first));
    }
    return chunks;
  }

  MicroTileChunks records_[kNumModes][kNumSizes] = {};
};

inline constexpr MicroTileChunkTable kMicroTileChunkTable;

}  // namespace qev::gpu
