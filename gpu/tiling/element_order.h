// The order of the elements inside a micro tile. An element's index is the low bits of its
// coordinates, shuffled; the one table here says how, for the offsets and the kernels alike.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "addressing/tile_tables.h"
#include "qev/gpu/tile_mode.h"

namespace qev::gpu {

// The place of an element in its micro tile: three bits each of x, y and z.
using TilePlace = uint32_t;

enum PlaceBit : uint16_t {
  kX0 = 1 << 0,
  kX1 = 1 << 1,
  kX2 = 1 << 2,
  kY0 = 1 << 3,
  kY1 = 1 << 4,
  kY2 = 1 << 5,
  kZ0 = 1 << 6,
  kZ1 = 1 << 7,
  kZ2 = 1 << 8,
};

constexpr TilePlace toTilePlace(uint32_t x, uint32_t y, uint32_t z) {
  return x % kMicroTileSide * kX0 + y % kMicroTileSide * kY0 + z % kMicroTileSide * kZ0;
}

constexpr uint32_t columnOf(TilePlace place) { return place / kX0 % kMicroTileSide; }
constexpr uint32_t rowOf(TilePlace place) { return place / kY0 % kMicroTileSide; }
constexpr uint32_t sliceOf(TilePlace place) { return place / kZ0; }

// The bits of an index, from bit 0 up; 0 stands for a bit that is never set. Every order starts
// with kX0, so an element at an even x is followed by its right neighbour.
using BitOrder = std::array<uint16_t, 9>;

struct ElementOrder {
  MicroTileMode microTileMode;
  uint32_t minBits;  // of an element
  uint32_t maxBits;
  BitOrder bits;
};

inline constexpr auto kDisplayTiling = MicroTileMode::ADDR_SURF_DISPLAY_MICRO_TILING;
inline constexpr auto kThinTiling = MicroTileMode::ADDR_SURF_THIN_MICRO_TILING;
inline constexpr auto kDepthTiling = MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING;
inline constexpr auto kRotatedTiling = MicroTileMode::ADDR_SURF_ROTATED_MICRO_TILING;
inline constexpr auto kThickTiling = MicroTileMode::ADDR_SURF_THICK_MICRO_TILING;

inline constexpr ElementOrder kElementOrders[] = {
    {kDisplayTiling, 8, 8, {kX0, kX1, kX2, kY1, kY0, kY2}},  // y1 does come before y0
    {kDisplayTiling, 16, 16, {kX0, kX1, kX2, kY0, kY1, kY2}},
    {kDisplayTiling, 32, 32, {kX0, kX1, kY0, kX2, kY1, kY2}},
    {kDisplayTiling, 64, 64, {kX0, kY0, kX1, kX2, kY1, kY2}},
    {kThinTiling, 0, UINT32_MAX, {kX0, kY0, kX1, kY1, kX2, kY2, kZ0, kZ1, kZ2}},
    {kThickTiling, 8, 16, {kX0, kY0, kX1, kY1, kZ0, kZ1, kX2, kY2, kZ2}},
    {kThickTiling, 32, 32, {kX0, kY0, kX1, kZ0, kY1, kZ1, kX2, kY2, kZ2}},
    {kThickTiling, 64, 128, {kX0, kY0, kZ0, kX1, kY1, kZ1, kX2, kY2, kZ2}},
};

// Depth tiling differs from thin tiling only in where it puts fragments.
constexpr MicroTileMode getOrderingMode(MicroTileMode microTileMode) {
  return microTileMode == kDepthTiling ? kThinTiling : microTileMode;
}

constexpr std::optional<BitOrder> findBitOrder(MicroTileMode microTileMode,
                                               uint32_t bitsPerElement) {
  for (const ElementOrder& order : kElementOrders) {
    if (order.microTileMode == getOrderingMode(microTileMode) && order.minBits <= bitsPerElement &&
        bitsPerElement <= order.maxBits) {
      return order.bits;
    }
  }
  return std::nullopt;
}

constexpr uint32_t toIndex(const BitOrder& order, TilePlace place) {
  uint32_t index = 0;
  for (uint32_t bit = 0; bit < order.size(); ++bit) {
    index |= uint32_t{(place & order[bit]) != 0} << bit;
  }
  return index;
}

constexpr TilePlace toPlace(const BitOrder& order, uint32_t index) {
  TilePlace place = 0;
  for (uint32_t bit = 0; bit < order.size(); ++bit) {
    place |= (index >> bit & 1) * order[bit];
  }
  return place;
}

}  // namespace qev::gpu
