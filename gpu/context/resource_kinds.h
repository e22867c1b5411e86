// How each kind of descriptor is staged: its slots, its chunks and its place in the constant RAM.

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "addressing/arithmetic.h"
#include "qev/gpu/constant_command_buffer.h"
#include "qev/gpu/resource_layout.h"
#include "qev/gpu/stage_state.h"

namespace qev::gpu {

// The order of the constant RAM, of a stage's rings and of its dumps.
inline constexpr std::array kResourceKinds = {ResourceKind::kResource, ResourceKind::kRwResource,
                                              ResourceKind::kSampler, ResourceKind::kVertexBuffer,
                                              ResourceKind::kConstantBuffer};

inline constexpr uint32_t kNarrowSlotDwords = 4;
inline constexpr uint32_t kWideSlotDwords = 8;

struct KindTraits {
  constexpr uint32_t chunkCount() const {
    return static_cast<uint32_t>(divideRoundingUp(slots, Chunk::kSlots));
  }

  // The last chunk may be short.
  constexpr uint32_t dwordsOfChunk(uint32_t chunk) const {
    return std::min(Chunk::kSlots, slots - chunk * Chunk::kSlots) * slotDwords;
  }

  uint32_t slots;
  uint32_t slotDwords;
  uint32_t firstDword;  // In the stage's area of the constant RAM.
  uint32_t firstChunk;  // In StageState::chunks.
};

inline constexpr PerKind<KindTraits> kKindTraits = {{
    {.slots = 128, .slotDwords = kWideSlotDwords, .firstDword = 0, .firstChunk = 0},
    {.slots = 16, .slotDwords = kWideSlotDwords, .firstDword = 1024, .firstChunk = 16},
    {.slots = 16, .slotDwords = kNarrowSlotDwords, .firstDword = 1152, .firstChunk = 18},
    {.slots = 32, .slotDwords = kNarrowSlotDwords, .firstDword = 1216, .firstChunk = 20},
    {.slots = 20, .slotDwords = kNarrowSlotDwords, .firstDword = 1344, .firstChunk = 24},
}};

inline constexpr uint32_t kStageRamDwords = 1424;
static_assert(4 * kStageRamDwords * kShaderStageCount <= kConstRamBytes);

// In bytes.
constexpr uint32_t constRamOffset(ShaderStage stage, ResourceKind kind, uint32_t chunk = 0) {
  const KindTraits& traits = kKindTraits[kind];
  return 4 * (static_cast<uint32_t>(stage) * kStageRamDwords + traits.firstDword +
              chunk * Chunk::kSlots * traits.slotDwords);
}

inline Chunk* chunksOf(StageState& stage, ResourceKind kind) {
  return &stage.chunks[kKindTraits[kind].firstChunk];
}

}  // namespace qev::gpu
