// What the ConstantUpdateEngine keeps for each shader stage. Of all this, a game writes only
// KindState::userTable.

#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "qev/gpu/enum_containers.h"
#include "qev/gpu/resource_layout.h"
#include "qev/gpu/shader_binary.h"
#include "qev/gpu/shader_stage.h"

namespace qev::gpu {

// Eight consecutive slots of one kind. Their descriptors live in the payload of a WRITE_CONST_RAM
// packet. A recorded draw may depend on that payload, so rewriting a slot opens a second one, and
// the slots that were left alone follow only when a draw needs the whole table.
struct Chunk {
  static constexpr uint32_t kSlots = 8;

  // For `count` slots from the chunk's slot `first` on. Slot 0 has the top bit.
  static constexpr uint16_t bitsOf(uint32_t first, uint32_t count) {
    return static_cast<uint16_t>(0xFFFF0000u >> count) >> first;
  }

  uint16_t mask;         // The slots that `current` holds.
  uint16_t pendingMask;  // Those that only `previous` holds.
  uint32_t* current;
  uint32_t* previous;
};

// The copies of one table that the constant engine writes, one after the other, for draws to read.
struct Ring {
  uint32_t nextIndex() const { return index + 1 == count ? 0 : index + 1; }
  uint64_t addressOf(uint32_t entry) const { return base + uint64_t{entry} * strideInDwords * 4; }

  uint64_t base;
  uint32_t strideInDwords;
  uint32_t count;
  uint32_t index;  // Of the entry last written.
  // Before it writes either of these two entries, the constant engine lets the draws catch up.
  uint32_t frameStartIndex;
  uint32_t halfwayIndex;
};

// Slots of one kind. A run of `count` slots must lie within one chunk.
struct SlotSet {
  void add(uint32_t first, uint32_t count) { words[first / 64] |= bitsOf(first, count); }
  void remove(uint32_t first, uint32_t count) { words[first / 64] &= ~bitsOf(first, count); }
  bool hasAny(uint32_t first, uint32_t count) const {
    return (words[first / 64] & bitsOf(first, count)) != 0;
  }

  // The highest slot plus one, or 0.
  uint32_t extent() const {
    return words[1] != 0 ? 128 - std::countl_zero(words[1]) : 64 - std::countl_zero(words[0]);
  }

  static uint64_t bitsOf(uint32_t first, uint32_t count) {
    return ((uint64_t{1} << count) - 1) << first % 64;
  }

  std::array<uint64_t, 2> words;
};

struct KindState {
  Ring ring;
  // The address of a table of the game's own, which replaces all that is bound of this kind, or 0.
  // The CPU reads it too. Set it after each reset, and before binding the stage's shader.
  uint64_t userTable;
  SlotSet used;
  SlotSet copied;  // The slots that the stage's extended table depends on.
};

struct StageState {
  static constexpr uint32_t kChunkCount = 27;

  std::array<Chunk, kChunkCount> chunks;  // Kind after kind.
  PerKind<KindState> kinds;
  EnumSet<ResourceKind> changedKinds;  // Bound since their last dump.

  std::array<uint32_t, 3> userWords;  // The user word, pair A and pair B.
  std::array<uint32_t, kUserDataRegisterCount> userDataValues;
  uint32_t userDataValueCount;

  // All zero while the stage has no shader.
  struct Shader {
    const void* header;
    const ResourceLayout* layout;
    const InputUsageSlot* slots;
    uint16_t slotCount;
    uint16_t extendedDwords;
    uint32_t programAddress256;
    uint32_t programBytes;
  } shader;
  uint32_t* extendedTable;  // The one that the stage's registers point at.
};

}  // namespace qev::gpu
