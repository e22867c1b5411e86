// Works out, at compile time, how 16-byte vectors get from the rows of an image into a bit order.
//
// A vector loaded from a row holds elements that differ in the low bits of x. A vector of the tile
// holds elements that differ in the first bits of the order. One SSE2 unpack of two vectors brings
// them closer: the bit that tells the two apart enters the vector, at the unpack's granularity, and
// the vector's highest bit leaves it and now tells the two results apart. No order needs more than
// two such steps, so a tile is moved in independent groups of one, two or four vectors.

#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "tiling/element_order.h"

namespace qev::gpu {

inline constexpr uint32_t kVectorBytes = 16;

// A row of one-byte elements fills half a vector. The other half comes from four rows down, as y2
// is the one bit of y that no order has among its first four.
inline constexpr std::array<uint16_t, 4> kLoadedBits = {kX0, kX1, kX2, kY2};

struct KernelPlan {
  static constexpr uint32_t kMaxSteps = 2;
  static constexpr uint32_t kThickSlices = 4;

  struct Step {
    uint32_t granuleBytes;
    TilePlace enteringBit;
    TilePlace leavingBit;
  };

  struct Move {
    uint16_t place;       // of the vector's first element while it is in the image's order
    uint16_t tileOffset;  // of the vector once it is in the tile's order, in bytes
  };

  constexpr KernelPlan(MicroTileMode mode, uint32_t elementBytes) {
    const BitOrder order = *findBitOrder(mode, elementBytes * 8);
    const TilePlace groupBits = planSteps(order, elementBytes);
    const uint32_t numElements = kMicroTileElements * (mode == kThickTiling ? kThickSlices : 1);
    for (TilePlace corner = 0; corner < numElements; ++corner) {
      if ((corner & groupBits) == 0) {
        planGroup(order, elementBytes, corner);
      }
    }
  }

  constexpr uint32_t getGroupSize() const { return 1u << numSteps; }

  uint32_t numSteps = 0;
  std::array<Step, kMaxSteps> steps = {};

  // Group by group. Step n pairs the vectors of a group whose numbers differ in bit n.
  uint32_t numMoves = 0;
  std::array<Move, kMicroTileElements* kThickSlices> moves = {};

 private:
  // Returns the bits in which the elements of a group differ.
  constexpr TilePlace planSteps(const BitOrder& order, uint32_t elementBytes) {
    const uint32_t numBits = std::countr_zero(kVectorBytes / elementBytes);
    std::array<uint16_t, 4> inVector = kLoadedBits;
    TilePlace groupBits = 0;
    for (uint32_t bit = 0; bit < numBits; ++bit) {
      groupBits |= kLoadedBits[bit] | order[bit];
      if (inVector[bit] != order[bit]) {
        steps[numSteps++] = {.granuleBytes = elementBytes << bit,
                             .enteringBit = order[bit],
                             .leavingBit = inVector[numBits - 1]};
        std::copy_backward(inVector.begin() + bit, inVector.end() - 1, inVector.end());
        inVector[bit] = order[bit];
      }
    }
    return groupBits;
  }

  constexpr void planGroup(const BitOrder& order, uint32_t elementBytes, TilePlace corner) {
    for (uint32_t member = 0; member < getGroupSize(); ++member) {
      TilePlace before = corner;
      TilePlace after = corner;
      for (uint32_t step = 0; step < numSteps; ++step) {
        if ((member >> step & 1) != 0) {
          before |= steps[step].enteringBit;
          after |= steps[step].leavingBit;
        }
      }
      moves[numMoves++] = {
          .place = static_cast<uint16_t>(before),
          .tileOffset = static_cast<uint16_t>(toIndex(order, after) * elementBytes)};
    }
  }
};

}  // namespace qev::gpu
