// ConstantUpdateEngine: turns what is bound to one stage into user data and dumps.

#include <array>
#include <cstring>

#include "qev/gpu/constant_update_engine.h"
#include "resource_kinds.h"
#include "usage_types.h"

namespace qev::gpu {
namespace {

using Entry = ResourceLayout::Entry;
using Group = ResourceLayout::Group;

// The order in which table pointers are written.
constexpr std::array kPointerOrder = {ResourceKind::kResource, ResourceKind::kSampler,
                                      ResourceKind::kConstantBuffer, ResourceKind::kRwResource,
                                      ResourceKind::kVertexBuffer};

// Looks in order of precedence: the user's table, the chunk's current payload, its previous one
// for slots still pending, and last a block of zeros. The zeros are static, so the returned
// pointer holds after the call, and wide enough for either slot width.
const uint32_t* findDescriptor(StageState& state, const Entry& entry) {
  static constexpr std::array<uint32_t, kWideSlotDwords> kUnbound = {};
  const auto kind = static_cast<ResourceKind>(entry.source);
  const uint32_t slotDwords = kKindTraits[kind].slotDwords;
  if (const uint64_t userTable = state.kinds[kind].userTable; userTable != 0) {
    return reinterpret_cast<const uint32_t*>(userTable) + entry.slot * slotDwords;
  }

  // With eight slots to a chunk, slot 18 would be slot 2 of chunk 2.
  const Chunk& chunk = chunksOf(state, kind)[entry.slot / Chunk::kSlots];
  const uint32_t slot = entry.slot % Chunk::kSlots;
  const uint16_t bit = Chunk::bitsOf(slot, 1);
  if ((chunk.mask & bit) != 0) {
    return chunk.current + slot * slotDwords;
  }
  return (chunk.pendingMask & bit) != 0 ? chunk.previous + slot * slotDwords : kUnbound.data();
}

// For a table that is a single chunk of narrow slots, which shaders read from its payload.
uint64_t commitInPlace(Chunk& chunk) {
  // Must come before the address is taken, since it decides which payload holds the slots.
  ConstantUpdateEngine::commitChunkSlots16(&chunk, 1);
  // Slots are still pending only if the new payload was refused.
  return gpuAddress(chunk.pendingMask != 0 ? chunk.previous : chunk.current);
}

}  // namespace

// What the steps of one commitStage call share. It lives only for that call and refers to the
// stage's state rather than copying it; a shader must be bound, as layout() follows its pointer.
struct ConstantUpdateEngine::StageCommit {
  const ResourceLayout& layout() const { return *state.shader.layout; }
  const InputUsageSlot& slot(uint32_t index) const { return state.shader.slots[index]; }
  uint32_t place(uint32_t slotIndex) const { return placeOf(slot(slotIndex)); }

  template <typename Value>
  void store(uint32_t place, Value value) const {
    // Does nothing without a new table, so an extended table that earlier draws may still read is
    // never changed. The copy is by bytes because a 64-bit address may land on an odd dword.
    if (extendedTable != nullptr) {
      std::memcpy(extendedTable + place, &value, sizeof(value));
    }
  }

  uint64_t resolveTable(ResourceKind kind);
  void fillExtendedTable();

  ShaderStage stage;
  StageState& state;
  uint32_t* extendedTable;  // Null unless this draw has a new one.
  // Filled by resolveTable and read by dumpTables, which has to come last for that reason.
  EnumSet<ResourceKind> readFromRings = {};
};

// Returns the address of the kind's table as the draw will find it.
uint64_t ConstantUpdateEngine::StageCommit::resolveTable(ResourceKind kind) {
  const KindState& slots = state.kinds[kind];
  if (slots.userTable != 0) {
    return slots.userTable;
  }
  Chunk* chunks = chunksOf(state, kind);
  // Vertex buffers that fit in one chunk are read straight from its payload and need neither a
  // ring slot nor a dump.
  if (kind == ResourceKind::kVertexBuffer && slots.used.extent() <= Chunk::kSlots) {
    return commitInPlace(chunks[0]);
  }

  // The mark is not cleared here. If the direct and the extended tables both ask for a kind, both
  // must get the same address, so the ring moves on only in dumpTables.
  if (state.changedKinds.contains(kind)) {
    const KindTraits& traits = kKindTraits[kind];
    const auto commit =
        traits.slotDwords == kWideSlotDwords ? commitChunkSlots32 : commitChunkSlots16;
    commit(chunks, traits.chunkCount());
  }
  readFromRings.add(kind);
  return getRingSlotAddress(state, kind);
}

// Call only with a new table in hand, as the descriptors are copied without a null check.
void ConstantUpdateEngine::StageCommit::fillExtendedTable() {
  for (const Entry& entry : layout().entriesOf(Group::kExtendedDescriptors)) {
    std::memcpy(extendedTable + entry.place, findDescriptor(state, entry), 4 * entry.dwords);
    // Records that the table holds this slot by value, so that a later binding of it is known to
    // need a new table.
    state.kinds[static_cast<ResourceKind>(entry.source)].copied.add(entry.slot, 1);
  }
  for (const Entry& entry : layout().entriesOf(Group::kExtendedValues)) {
    store(entry.place, state.userWords[entry.source]);
  }
  // These need no marks in `copied`: any binding of such a kind renews the extended table.
  const ResourceLayout::TableRequests& requests = layout().extendedTables;
  for (const ResourceKind kind : kPointerOrder) {
    if (requests.kinds.contains(kind)) {
      store(requests.places[kind], resolveTable(kind));
    }
  }
}

void ConstantUpdateEngine::commitStage(ShaderStage stage) {
  // The table is renewed first because the handlers write its address and the stores write its
  // contents. Dumps wait until the end, when all requests for tables have been resolved.
  StageCommit commit = {stage, stages[stage], renewExtendedTable(stage)};
  writeDirectUserData(commit);
  if (commit.extendedTable != nullptr) {
    commit.fillExtendedTable();
  }
  runHandlers(commit);
  if (!commit.readFromRings.empty()) {
    dumpTables(commit);
  }
}

// Returns a new table, or null if the old one still holds or there is no room.
uint32_t* ConstantUpdateEngine::renewExtendedTable(ShaderStage stage) {
  constexpr uint32_t kLog2Alignment = 4;
  StageState& state = stages[stage];
  if (state.shader.extendedDwords == 0 || !stagesNeedingExtendedTable_.contains(stage)) {
    return nullptr;
  }
  // A count of 24 dwords asks for 96 bytes. If there is no room, the stage stays marked and the
  // next commit tries again.
  void* block = drawBuffer->allocateEmbeddedData(4 * state.shader.extendedDwords, kLog2Alignment);
  if (block == nullptr) {
    return nullptr;
  }
  state.extendedTable = static_cast<uint32_t*>(block);
  stagesNeedingExtendedTable_.remove(stage);
  for (KindState& kind : state.kinds) {
    // The marks described the old table; fillExtendedTable sets them anew for this one.
    kind.copied = {};
  }
  return state.extendedTable;
}

void ConstantUpdateEngine::writeDirectUserData(StageCommit& commit) {
  const ResourceLayout& layout = commit.layout();
  // Descriptors in this group go into the registers by value, so the shader needs no table to
  // reach them.
  for (const Entry& entry : layout.entriesOf(Group::kDirectDescriptors)) {
    drawBuffer->setUserDataRegion(commit.stage, entry.place, findDescriptor(commit.state, entry),
                                  entry.dwords);
  }
  for (const Entry& entry : layout.entriesOf(Group::kDirectValues)) {
    drawBuffer->setUserData(commit.stage, entry.place, commit.state.userWords[entry.source]);
  }
  const ResourceLayout::TableRequests& requests = layout.directTables;
  if (requests.kinds.empty()) {
    return;
  }
  for (const ResourceKind kind : kPointerOrder) {
    if (requests.kinds.contains(kind)) {
      drawBuffer->setPointerInUserData(commit.stage, requests.places[kind],
                                       commit.resolveTable(kind));
    }
  }
}

void ConstantUpdateEngine::dumpTables(const StageCommit& commit) {
  StageState& state = commit.state;
  for (const ResourceKind kind : kResourceKinds) {
    // An unchanged kind keeps its ring slot from an earlier dump. A changed kind that this shader
    // does not read through a ring stays marked, and is dumped once a commit does read it.
    if (!commit.readFromRings.contains(kind) || !state.changedKinds.contains(kind)) {
      continue;
    }
    Ring& ring = state.kinds[kind].ring;
    // Moves on before dumping, so the copy lands in a new slot and draws already recorded keep
    // theirs.
    ring.index = ring.nextIndex();
    // Copies only up to the extent in use: an extent of 5 wide slots is 40 dwords.
    constantBuffer->dumpConstRam(ring.addressOf(ring.index), constRamOffset(commit.stage, kind),
                                 state.kinds[kind].used.extent() * kKindTraits[kind].slotDwords);
    if (ring.index == ring.frameStartIndex || ring.index == ring.halfwayIndex) {
      waitNeeded_ = true;
    }
    state.changedKinds.remove(kind);
    // However many kinds are dumped, one pending increment covers them all.
    ceIncrementPending_ = true;
  }
}

void ConstantUpdateEngine::runHandlers(StageCommit& commit) {
  using Engine = ConstantUpdateEngine;
  using Handler = void (Engine::*)(uint32_t slotIndex, const StageCommit& commit);
  // Built at compile time and indexed by the value that entryFor stored through handlerIndex, so
  // both sides must number the handlers alike.
  static constexpr auto kHandlers = [] {
    std::array<Handler, kHandlerCount> handlers = {};
    const auto serve = [&](UsageType type, Handler direct, Handler extended) {
      handlers[handlerIndex(type, false)] = direct;
      handlers[handlerIndex(type, true)] = extended;
    };
    serve(UsageType::kUserDataValues, &Engine::writeUserDataValues, nullptr);
    serve(UsageType::kEsGsRingBytes, &Engine::writeScaledCountUserData, &Engine::storeScaledCount);
    serve(UsageType::kSharedTable, &Engine::writeSharedTablePointerUserData,
          &Engine::storeSharedTablePointer);
    serve(UsageType::kGlobalTable, &Engine::writeGlobalTablePointerUserData,
          &Engine::storeGlobalTablePointer);
    serve(UsageType::kExtendedTable, &Engine::writeExtendedTablePointerUserData, nullptr);
    return handlers;
  }();

  for (const Entry& entry : commit.layout().entriesOf(Group::kHandlers)) {
    // User-data values and the extended-table pointer have no extended form; their null handlers
    // are skipped.
    if (const Handler handler = kHandlers[entry.source]) {
      (this->*handler)(entry.slot, commit);
    }
  }
}

void ConstantUpdateEngine::writeUserDataValues(uint32_t slotIndex, const StageCommit& commit) {
  const InputUsageSlot& slot = commit.slot(slotIndex);
  // For this usage type the flags hold the number of registers less one: a value of 3 writes four
  // dwords.
  drawBuffer->setUserDataRegion(commit.stage, placeOf(slot), commit.state.userDataValues.data(),
                                slot.flags + 1);
}

void ConstantUpdateEngine::writeScaledCountUserData(uint32_t slotIndex, const StageCommit& commit) {
  drawBuffer->setUserData(commit.stage, commit.place(slotIndex), esGsRingBytes());
}

void ConstantUpdateEngine::storeScaledCount(uint32_t slotIndex, const StageCommit& commit) {
  commit.store(commit.place(slotIndex), esGsRingBytes());
}

void ConstantUpdateEngine::writeSharedTablePointerUserData(uint32_t slotIndex,
                                                           const StageCommit& commit) {
  // The shared table belongs to the engine, not to a stage, so a commit for any stage may be the
  // one that brings it up to date.
  drawBuffer->setPointerInUserData(commit.stage, commit.place(slotIndex),
                                   commitInPlace(sharedTable_));
}

void ConstantUpdateEngine::storeSharedTablePointer(uint32_t slotIndex, const StageCommit& commit) {
  commit.store(commit.place(slotIndex), commitInPlace(sharedTable_));
}

void ConstantUpdateEngine::writeGlobalTablePointerUserData(uint32_t slotIndex,
                                                           const StageCommit& commit) {
  drawBuffer->setPointerInUserData(commit.stage, commit.place(slotIndex), globalTableAddress_);
}

void ConstantUpdateEngine::storeGlobalTablePointer(uint32_t slotIndex, const StageCommit& commit) {
  commit.store(commit.place(slotIndex), globalTableAddress_);
}

void ConstantUpdateEngine::writeExtendedTablePointerUserData(uint32_t slotIndex,
                                                             const StageCommit& commit) {
  // Without a new table the register is left as it is.
  if (commit.extendedTable != nullptr) {
    drawBuffer->setPointerInUserData(commit.stage, commit.place(slotIndex),
                                     gpuAddress(commit.extendedTable));
  }
}

}  // namespace qev::gpu
