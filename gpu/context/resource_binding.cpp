// ConstantUpdateEngine: descriptors and values, and the payloads in which descriptors are staged.

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>

#include "qev/gpu/constant_update_engine.h"
#include "resource_kinds.h"

namespace qev::gpu {
namespace {

// Positions in a stage's `userWords`.
enum UserWord : uint32_t { kUserWord, kPairA, kPairB };

// Binds `count` slots from the chunk's slot `first` on, or unbinds them for null. `reservePayload`
// returns room for the whole chunk, or null, and then the slots end up unbound.
template <uint32_t kSlotDwords, typename Descriptor, typename Reserve>
void stageSlots(Chunk& chunk, uint32_t first, uint32_t count, const Descriptor* descriptors,
                Reserve reservePayload) {
  // While there is a previous payload, no draw has seen the current one, so it may be overwritten.
  const uint16_t bits = Chunk::bitsOf(first, count);
  // Rebinding a bound slot retires the whole payload, and its slots become pending. If slots 0 to
  // 2 are bound and slot 1 is bound again, slots 0 and 2 stay pending and the new payload gets
  // slot 1. commitChunks() later copies the other two across.
  if (chunk.previous == nullptr && (chunk.mask & bits) != 0) {
    chunk = {.mask = 0, .pendingMask = chunk.mask, .current = nullptr, .previous = chunk.current};
  }
  // Old contents of these slots are no longer wanted, so they must not be carried over by a
  // commit.
  chunk.mask &= ~bits;
  chunk.pendingMask &= ~bits;

  // Unbinding needs a payload too while other slots are pending, since a commit must have
  // somewhere to copy them. When nothing is left, no room is taken.
  if (chunk.current == nullptr && (descriptors != nullptr || chunk.pendingMask != 0)) {
    chunk.current = reservePayload();
  }
  if (descriptors == nullptr || chunk.current == nullptr) {
    return;
  }

  constexpr uint32_t kDescriptorDwords = sizeof(Descriptor) / 4;
  uint32_t* slot = chunk.current + first * kSlotDwords;
  for (const Descriptor& descriptor : std::span(descriptors, count)) {
    std::memcpy(slot, &descriptor, sizeof(descriptor));
    // A descriptor can be shorter than its slot, as with buffers that share a table with textures.
    // Clearing the rest keeps words of an earlier descriptor from remaining there.
    std::fill(slot + kDescriptorDwords, slot + kSlotDwords, 0);
    slot += kSlotDwords;
  }
  chunk.mask |= bits;
}

// Completes each current payload with the slots it still lacks and lets go of the previous one.
// From then on, binding a bound slot starts a new payload.
template <uint32_t kSlotDwords>
void commitChunks(std::span<Chunk> chunks) {
  for (Chunk& chunk : chunks) {
    // Without a current payload there is nowhere to copy to, so the chunk keeps its state.
    if (chunk.current == nullptr) {
      continue;
    }
    for (uint16_t missing = chunk.pendingMask & ~chunk.mask; missing != 0;) {
      // Slots count from the top bit down: 0x8000 is slot 0 and 0x2000 is slot 2.
      const uint32_t slot = std::countl_zero(missing);
      std::memcpy(chunk.current + slot * kSlotDwords, chunk.previous + slot * kSlotDwords,
                  4 * kSlotDwords);
      missing &= ~Chunk::bitsOf(slot, 1);
    }
    chunk.mask |= chunk.pendingMask;
    chunk.pendingMask = 0;
    chunk.previous = nullptr;
  }
}

// Returns whether the chunk moved. The constant engine must meet the current payload last, so that
// one follows whenever the previous one moves, and there has to be room for both.
bool relocateChunk(ConstantCommandBuffer& buffer, Chunk& chunk, uint32_t offset, uint32_t dwords,
                   const void* limit) {
  // The payload lies inside the packet, behind this many dwords, so they add to the space of each
  // move.
  constexpr uint32_t kPacketLeadDwords = 2;
  const auto liesBelow = [&](const uint32_t* payload) {
    return payload != nullptr && gpuAddress(payload) < gpuAddress(limit);
  };
  const bool movesPrevious = liesBelow(chunk.previous);
  const bool movesCurrent = chunk.current != nullptr && (movesPrevious || liesBelow(chunk.current));
  const uint32_t packets = movesPrevious + movesCurrent;
  // Room for both packets is reserved at once, so a chunk moves completely or not at all. On
  // failure its pointers are unchanged.
  if (packets == 0 || !buffer.reserve(packets * (kPacketLeadDwords + dwords))) {
    return false;
  }

  const auto move = [&](uint32_t*& payload) {
    uint32_t* copy = buffer.writeConstRam(offset, dwords);
    // The pointer is switched just after the copy, because the old payload is the source.
    std::memmove(copy, payload, 4 * dwords);
    payload = copy;
  };
  if (movesPrevious) {
    move(chunk.previous);
  }
  if (movesCurrent) {
    move(chunk.current);
  }
  return true;
}

}  // namespace

// Splits the range at chunk borders, since each chunk has its own payload and masks. With 16 slots
// to a chunk, start 14 and count 5 give runs of two and three slots.
template <ResourceKind kKind, typename Descriptor>
void ConstantUpdateEngine::bind(ShaderStage stage, uint32_t start, uint32_t count,
                                const Descriptor* descriptors) {
  static constexpr KindTraits kTraits = kKindTraits[kKind];
  StageState& state = stages[stage];
  KindState& slots = state.kinds[kKind];
  while (count != 0) {
    const uint32_t chunk = start / Chunk::kSlots;
    const uint32_t first = start % Chunk::kSlots;
    const uint32_t run = std::min(count, Chunk::kSlots - first);
    stageSlots<kTraits.slotDwords>(chunksOf(state, kKind)[chunk], first, run, descriptors, [&] {
      return constantBuffer->writeConstRam(constRamOffset(stage, kKind, chunk),
                                           kTraits.dwordsOfChunk(chunk));
    });

    touchKind(stage, kKind);
    // Some of these slots are also held as copies in the extended table, which would go stale.
    if (slots.copied.hasAny(start, run)) {
      stagesNeedingExtendedTable_.add(stage);
    }
    if (descriptors != nullptr) {
      slots.used.add(start, run);
      state.changedKinds.add(kKind);
      // Advanced for real descriptors only. A null pointer has to stay null, or the next chunk
      // would be bound instead of unbound.
      descriptors += run;
    } else {
      slots.used.remove(start, run);
    }
    start += run;
    count -= run;
  }
}

// The kind's table may now lie elsewhere, so every pointer to it has to be written again.
void ConstantUpdateEngine::touchKind(ShaderStage stage, ResourceKind kind) {
  // The stage's user data is always marked. The extended table follows just when the current
  // shader finds this kind's table through it, and without a layout there is nothing to check.
  stagesTouched_.add(stage);
  const ResourceLayout* layout = stages[stage].shader.layout;
  if (layout != nullptr && layout->extendedTables.kinds.contains(kind)) {
    stagesNeedingExtendedTable_.add(stage);
  }
}

// For values that can reach the shader either way, so both places are marked without asking the
// layout.
void ConstantUpdateEngine::touchAllUserData(ShaderStage stage) {
  stagesTouched_.add(stage);
  stagesNeedingExtendedTable_.add(stage);
}

// Textures and buffers share one table, so binding either kind to a slot replaces what the other
// had put there.
void ConstantUpdateEngine::setTextures(ShaderStage stage, uint32_t start, uint32_t count,
                                       const Texture* textures) {
  bind<ResourceKind::kResource>(stage, start, count, textures);
}

void ConstantUpdateEngine::setBuffers(ShaderStage stage, uint32_t start, uint32_t count,
                                      const Buffer* buffers) {
  bind<ResourceKind::kResource>(stage, start, count, buffers);
}

// Read-write textures and buffers share a table of their own, so their slot numbers don't collide
// with those of read-only resources.
void ConstantUpdateEngine::setRwTextures(ShaderStage stage, uint32_t start, uint32_t count,
                                         const Texture* textures) {
  bind<ResourceKind::kRwResource>(stage, start, count, textures);
}

void ConstantUpdateEngine::setRwBuffers(ShaderStage stage, uint32_t start, uint32_t count,
                                        const Buffer* buffers) {
  bind<ResourceKind::kRwResource>(stage, start, count, buffers);
}

void ConstantUpdateEngine::setSamplers(ShaderStage stage, uint32_t start, uint32_t count,
                                       const Sampler* samplers) {
  bind<ResourceKind::kSampler>(stage, start, count, samplers);
}

void ConstantUpdateEngine::setConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count,
                                              const Buffer* buffers) {
  bind<ResourceKind::kConstantBuffer>(stage, start, count, buffers);
}

// Unlike the other kinds, the first chunk of this one is read by shaders where it lies, which
// matters when payloads are relocated.
void ConstantUpdateEngine::setVertexBuffers(ShaderStage stage, uint32_t start, uint32_t count,
                                            const Buffer* buffers) {
  bind<ResourceKind::kVertexBuffer>(stage, start, count, buffers);
}

// This table is a single chunk that isn't split, so start plus count must stay within
// kSharedSlots. Its payload is embedded in the draw buffer, aligned to 2^4 = 16 bytes, and doesn't
// pass through constant RAM.
void ConstantUpdateEngine::setSharedBuffers(uint32_t start, uint32_t count, const Buffer* buffers) {
  constexpr uint32_t kLog2Alignment = 4;
  if (count == 0) {
    return;
  }
  stageSlots<kNarrowSlotDwords>(sharedTable_, start, count, buffers, [&] {
    return static_cast<uint32_t*>(
        drawBuffer->allocateEmbeddedData(kSharedSlots * sizeof(Buffer), kLog2Alignment));
  });
  // The table may have a new address, so both stages have to get their pointers again.
  touchAllUserData(ShaderStage::kGeometry);
  touchAllUserData(ShaderStage::kVertex);
}

// The descriptor is read unconditionally, so null can't be used to unbind here.
void ConstantUpdateEngine::setGlobalDescriptor(uint32_t index, const Buffer* descriptor) {
  std::ranges::copy(descriptor->words, &globalTable_[index * kNarrowSlotDwords]);
  globalTableDirty_ = true;
}

void ConstantUpdateEngine::setUserDataValues(ShaderStage stage, const uint32_t* values,
                                             uint32_t count) {
  StageState& state = stages[stage];
  if (count <= state.userDataValues.size()) {
    std::copy_n(values, count, state.userDataValues.begin());
  }
  state.userDataValueCount = count;
  // The extended table isn't marked, in contrast to the user words below.
  stagesTouched_.add(stage);
}

// Clears first and sets afterwards: 0xAAAA5555 with the masks 0xFFFF0000 and 0x12 becomes
// 0xAAAA0012. Bits in both masks end up set.
void ConstantUpdateEngine::updateStageUserWord(ShaderStage stage, uint32_t andMask,
                                               uint32_t orMask) {
  uint32_t& word = stages[stage].userWords[kUserWord];
  word = (word & andMask) | orMask;
  touchAllUserData(stage);
}

// Packs both halves into one word, so 2 and 5 give 0x00020005. `low` must fit 16 bits, or it
// spills into the upper half.
void ConstantUpdateEngine::setStageUserPairA(ShaderStage stage, uint32_t high, uint32_t low) {
  stages[stage].userWords[kPairA] = high << 16 | low;
  touchAllUserData(stage);
}

// Same packing as above, in a word of its own, so the two pairs can be set independently.
void ConstantUpdateEngine::setStageUserPairB(ShaderStage stage, uint32_t high, uint32_t low) {
  stages[stage].userWords[kPairB] = high << 16 | low;
  touchAllUserData(stage);
}

// Counts chunks, not slots. The slot size has to match the one the chunks were staged with, as it
// sets the stride of the copies.
void ConstantUpdateEngine::commitChunkSlots16(Chunk* chunks, uint32_t count) {
  commitChunks<kNarrowSlotDwords>({chunks, count});
}

void ConstantUpdateEngine::commitChunkSlots32(Chunk* chunks, uint32_t count) {
  commitChunks<kWideSlotDwords>({chunks, count});
}

// Moves payloads below `limit` to the constant buffer's current position. Every chunk reserves its
// own room, so when space runs out some may have moved while others stay where they were.
void ConstantUpdateEngine::relocatePayloads(ShaderStage stage, const void* limit) {
  for (const ResourceKind kind : kResourceKinds) {
    const KindTraits& traits = kKindTraits[kind];
    for (uint32_t chunk = 0; chunk < traits.chunkCount(); ++chunk) {
      const bool moved =
          relocateChunk(*constantBuffer, chunksOf(stages[stage], kind)[chunk],
                        constRamOffset(stage, kind, chunk), traits.dwordsOfChunk(chunk), limit);
      // This is the one payload that shaders read where it lies.
      if (moved && kind == ResourceKind::kVertexBuffer && chunk == 0) {
        // Its address has changed, so pointers to it must be written again. The other payloads
        // reach shaders by way of constant RAM, where their offsets remain the same.
        touchKind(stage, kind);
      }
    }
  }
}

// Covers the tables of the stages. The shared and global tables are kept apart and aren't moved.
void ConstantUpdateEngine::relocateAllPayloads(const void* limit) {
  for (uint32_t stage = 0; stage < kShaderStageCount; ++stage) {
    relocatePayloads(static_cast<ShaderStage>(stage), limit);
  }
}

}  // namespace qev::gpu
