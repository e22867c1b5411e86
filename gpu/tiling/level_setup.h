// What the three kinds of tiler share of their set-up, and of their offset queries.

#pragma once

#include <cstdint>

#include "addressing/statuses.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/tilers.h"

namespace qev::gpu {

struct LevelSetup {
  TiledLevel level;
  TileMode tileMode;  // the one that the level really uses, which every tiling field comes from
  TileModeEntry entry;
};

// Lays the level out and regroups its texels into elements. `isOwnKind` says which array modes the
// tiler serves. Returns a status of init().
int32_t setUpLevel(LevelSetup& out, const TilingParameters* parameters,
                   bool (*isOwnKind)(ArrayMode));

inline int32_t storeOffset(uint64_t* out, uint64_t offset) {
  if (out == nullptr) {
    return kInvalidArgument;
  }
  *out = offset;
  return kOk;
}

}  // namespace qev::gpu
