// ConstantUpdateEngine: its rings, and the start of a frame.

#include "addressing/arithmetic.h"
#include "qev/gpu/constant_update_engine.h"
#include "resource_kinds.h"

namespace qev::gpu {
namespace {

// Constant buffers have no byte in the packed counts: an entry always holds them all.
uint32_t ringEntryDwords(ResourceKind kind, uint32_t packedSlotCounts) {
  const KindTraits& traits = kKindTraits[kind];
  if (kind == ResourceKind::kConstantBuffer) {
    return traits.slots * traits.slotDwords;
  }
  // Each kind has its own byte, picked by its enumerator: for kind 1, 0x0900 >> 8 gives 9 slots.
  // They are rounded up to whole chunks, and a count of 0 takes no room.
  const uint32_t slots = static_cast<uint8_t>(packedSlotCounts >> 8 * static_cast<uint32_t>(kind));
  const auto chunks = static_cast<uint32_t>(divideRoundingUp(slots, Chunk::kSlots));
  return chunks * Chunk::kSlots * traits.slotDwords;
}

}  // namespace

uint32_t ConstantUpdateEngine::computeHeapSize(uint32_t ringEntries) {
  return computeRingSize(ringEntries, kAllSlots);
}

// The result is in bytes and covers every stage alike. initRings lays out its rings with the same
// entry sizes, so both must be given the same counts.
uint32_t ConstantUpdateEngine::computeRingSize(uint32_t ringEntries, uint32_t packedSlotCounts) {
  uint32_t stageDwords = 0;
  for (const ResourceKind kind : kResourceKinds) {
    stageDwords += ringEntryDwords(kind, packedSlotCounts);
  }
  return ringEntries * kShaderStageCount * stageDwords * 4;
}

// Clears the whole engine first, so anything set earlier is lost. ringEntries must be at least 1.
void ConstantUpdateEngine::initRings(void* heap, uint32_t ringEntries, uint32_t packedSlotCounts) {
  *this = {};
  ringEntries_ = ringEntries;
  cachedGsMode_ = kNoGsMode;
  waitNeeded_ = true;
  prefetchShaders = true;

  uint64_t next = gpuAddress(heap);
  for (StageState& stage : stages) {
    for (const ResourceKind kind : kResourceKinds) {
      Ring& ring = stage.kinds[kind].ring;
      ring = {.base = next,
              .strideInDwords = ringEntryDwords(kind, packedSlotCounts),
              .count = ringEntries,
              .index = ringEntries - 1,
              .frameStartIndex = 0,
              .halfwayIndex = ringEntries / 2};
      // The address one past the last entry is where the next ring begins.
      next = ring.addressOf(ringEntries);
    }
  }
}

// The rings go on from their current entry instead of starting over. With 16 entries and index 11,
// halfway is (11 + 8) % 16 = 3.
void ConstantUpdateEngine::reset() {
  for (StageState& stage : stages) {
    for (KindState& kind : stage.kinds) {
      Ring& ring = kind.ring;
      ring.frameStartIndex = ring.index;
      ring.halfwayIndex = (ring.index + ring.count / 2) % ring.count;
    }
  }
  clearStageState();
  constantBufferUsed_ = false;
}

void ConstantUpdateEngine::clearStageState() {
  for (StageState& stage : stages) {
    stage.chunks = {};
    for (KindState& kind : stage.kinds) {
      kind.used = {};
    }
    stage.shader = {};
    stage.extendedTable = nullptr;
  }
  clearUserTablePointers();
  sharedTable_ = {};
  pixelInputOverride = nullptr;
  activeStages = 0;

  boundShaders_ = {};
  shadersDirty_ = {};
  stagesTouched_ = {};

  esVertsPerSubgroup_ = 0;
  esGsRingItemSize_ = 0;
  cachedGsModeIsStale_ = true;
  // Makes finishWork keep the first wait of the new frame instead of turning it into a NOP.
  waitNeeded_ = true;
}

void ConstantUpdateEngine::clearUserTablePointers() {
  for (StageState& stage : stages) {
    for (KindState& kind : stage.kinds) {
      kind.userTable = 0;
    }
  }
}

uint64_t ConstantUpdateEngine::getRingSlotAddress(const StageState& stage, ResourceKind kind) {
  const Ring& ring = stage.kinds[kind].ring;
  // A changed kind has its new contents still to come in the next entry; an unchanged one stays in
  // the current entry.
  return ring.addressOf(stage.changedKinds.contains(kind) ? ring.nextIndex() : ring.index);
}

}  // namespace qev::gpu
