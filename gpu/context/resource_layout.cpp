/*
 * Sorts a shader's input-usage slots into a form that a draw can walk group by group. A slot
 * becomes a grouped entry, a request for a whole table, or nothing. applyShaderResourceTable
 * passes over the slots twice, first to count the groups and then to place the entries, and both
 * passes rely on entryFor giving the same answer. countExtendedDwords stands apart: it reads the
 * same slots to find how large the extended table must be.
 */
#include "qev/gpu/resource_layout.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "qev/gpu/constant_update_engine.h"
#include "resource_kinds.h"
#include "usage_types.h"

namespace qev::gpu {
namespace {

using Group = ResourceLayout::Group;

// By usage type, also for the types that we ignore.
constexpr std::array<uint8_t, 32> kRegistersOfType = {
    8, 4, 4, 4, 8, 1, 1, 1,  //
    1, 1, 2, 0, 0, 1, 0, 0,  //
    0, 0, 2, 2, 2, 2, 2, 2,  //
    2, 2, 2, 2, 2, 2, 2, 0,
};

struct GroupedEntry {
  Group group;
  ResourceLayout::Entry entry;
};

GroupedEntry descriptorEntry(const InputUsageSlot& slot, ResourceKind kind) {
  // Only the kinds with wide slots have eight dwords to give.
  const bool isWide = (slot.flags & InputUsageSlot::kEightRegisters) != 0;
  // A sampler slot flagged for eight registers still yields four dwords, the full width of its
  // kind.
  const auto dwords =
      static_cast<uint8_t>(isWide ? kKindTraits[kind].slotDwords : kNarrowSlotDwords);
  return {isExtended(slot) ? Group::kExtendedDescriptors : Group::kDirectDescriptors,
          {static_cast<uint8_t>(kind), slot.apiSlot, placeOf(slot), dwords}};
}

std::optional<GroupedEntry> entryFor(const InputUsageSlot& slot, uint8_t slotIndex) {
  const auto type = static_cast<UsageType>(slot.usageType);
  switch (type) {
    case UsageType::kResource:
      return descriptorEntry(slot, ResourceKind::kResource);
    case UsageType::kSampler:
      return descriptorEntry(slot, ResourceKind::kSampler);
    case UsageType::kConstantBuffer:
      return descriptorEntry(slot, ResourceKind::kConstantBuffer);
    case UsageType::kRwResource:
      return descriptorEntry(slot, ResourceKind::kRwResource);
    case UsageType::kUserWord:
    case UsageType::kUserPairA:
    case UsageType::kUserPairB: {
      // The distance from kUserWord serves as the index into userWords at commit.
      const uint8_t word = slot.usageType - static_cast<uint8_t>(UsageType::kUserWord);
      return GroupedEntry{isExtended(slot) ? Group::kExtendedValues : Group::kDirectValues,
                          {word, 0, placeOf(slot), 0}};
    }
    case UsageType::kUserDataValues:
    case UsageType::kEsGsRingBytes:
    case UsageType::kSharedTable:
    case UsageType::kGlobalTable:
    case UsageType::kExtendedTable:
      // Handlers get the index of the usage slot where descriptors carry their API slot, so that
      // they can look up its place and flags again at commit.
      return GroupedEntry{Group::kHandlers,
                          {handlerIndex(type, isExtended(slot)), slotIndex, placeOf(slot), 0}};
    // Table types land here too; the caller then asks tableRequestedBy about them.
    default:
      return std::nullopt;
  }
}

std::optional<ResourceKind> tableRequestedBy(const InputUsageSlot& slot) {
  switch (static_cast<UsageType>(slot.usageType)) {
    case UsageType::kResourceTable:
      return ResourceKind::kResource;
    case UsageType::kSamplerTable:
      return ResourceKind::kSampler;
    case UsageType::kConstantBufferTable:
      return ResourceKind::kConstantBuffer;
    case UsageType::kVertexBufferTable:
      return ResourceKind::kVertexBuffer;
    case UsageType::kRwResourceTable:
      return ResourceKind::kRwResource;
    default:
      return std::nullopt;
  }
}

}  // namespace

// A counting sort by group, which keeps the order of the slots within each.
void ConstantUpdateEngine::applyShaderResourceTable(ResourceLayout* layout,
                                                    const InputUsageSlot* slots, uint32_t count) {
  auto& boundaries = layout->boundaries;
  boundaries = {};
  for (uint32_t i = 0; i < count; ++i) {
    if (const auto grouped = entryFor(slots[i], i)) {
      // Counting one position ahead lets the sum below turn counts into starts: groups of 2, 0 and
      // 3 entries give 0, 2, 2, 5, so a group runs from its own boundary to the next.
      ++boundaries[static_cast<uint32_t>(grouped->group) + 1];
    }
  }
  std::partial_sum(boundaries.begin(), boundaries.end(), boundaries.begin());

  layout->directTables = {};
  layout->extendedTables = {};
  // The second pass advances these cursors, while the boundaries themselves must keep marking the
  // groups.
  auto nextFree = boundaries;
  for (uint32_t i = 0; i < count; ++i) {
    if (const auto grouped = entryFor(slots[i], i)) {
      layout->entries[nextFree[static_cast<uint32_t>(grouped->group)]++] = grouped->entry;
    } else if (const auto kind = tableRequestedBy(slots[i])) {
      auto& requests = isExtended(slots[i]) ? layout->extendedTables : layout->directTables;
      requests.kinds.add(*kind);
      requests.places[*kind] = placeOf(slots[i]);
    }
  }
}

// Only the slot with the highest start register decides, the later one on a tie. A usage type of 4
// registers at place 16 gives 20 dwords. The width comes from the type alone, not from the slot's
// flags.
uint16_t countExtendedDwords(std::span<const InputUsageSlot> slots) {
  InputUsageSlot highest = {};
  for (const InputUsageSlot& slot : slots) {
    if (slot.startRegister >= highest.startRegister) {
      highest = slot;
    }
  }
  // With no extended slot at the top the count is 0, and renewExtendedTable then allocates
  // nothing.
  if (!isExtended(highest)) {
    return 0;
  }
  const bool isKnown = highest.usageType < kRegistersOfType.size();
  return placeOf(highest) + (isKnown ? kRegistersOfType[highest.usageType] : 0);
}

}  // namespace qev::gpu
