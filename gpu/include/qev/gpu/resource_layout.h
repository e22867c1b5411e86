// What a shader expects in its user data, sorted once so that no draw has to decode the header's
// input-usage slots. ConstantUpdateEngine::applyShaderResourceTable() builds one.

#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "qev/gpu/enum_containers.h"

namespace qev::gpu {

// The values of InputUsageSlot::usageType that mean something to us. The others are ignored.
enum class UsageType : uint8_t {
  kResource = 0,
  kSampler = 1,
  kConstantBuffer = 2,
  kRwResource = 4,
  kUserWord = 6,
  kUserPairA = 7,
  kUserPairB = 8,
  kUserDataValues = 10,  // The slot's flags are the number of registers, less one.
  kEsGsRingBytes = 13,
  kFetchShader = 18,
  kResourceTable = 19,
  kSamplerTable = 21,
  kConstantBufferTable = 22,
  kVertexBufferTable = 23,
  kSharedTable = 24,
  kRwResourceTable = 25,
  kGlobalTable = 26,
  kExtendedTable = 27,
};

// Each stage has its own slots for each kind: 128, 16, 16, 32 and 20 of them.
enum class ResourceKind : uint8_t {
  kResource,
  kRwResource,
  kSampler,
  kVertexBuffer,
  kConstantBuffer,
};

inline constexpr uint32_t kResourceKindCount = 5;

template <typename Element>
using PerKind = EnumArray<ResourceKind, Element, kResourceKindCount>;

struct ResourceLayout {
  static constexpr uint32_t kMaxEntries = 255;

  // "Direct" user data is in the stage's 16 registers, "extended" in a table that they point at.
  enum class Group : uint8_t {
    kDirectDescriptors,
    kDirectValues,
    kExtendedDescriptors,
    kExtendedValues,
    kHandlers,
  };
  static constexpr uint32_t kGroupCount = 5;

  struct Entry {
    uint8_t source;  // A descriptor's ResourceKind, a value's user word, or a handler's index.
    uint8_t slot;    // A descriptor's API slot, or the index of a handler's input-usage slot.
    uint8_t place;   // The register, or the dword of the extended table.
    uint8_t dwords;  // Of a descriptor.
  };

  // The kinds that the shader reads through a pointer to their table, and where each pointer goes.
  struct TableRequests {
    EnumSet<ResourceKind> kinds;
    PerKind<uint8_t> places;
  };

  std::span<const Entry> entriesOf(Group group) const {
    const auto index = static_cast<uint32_t>(group);
    return {entries.data() + boundaries[index], entries.data() + boundaries[index + 1]};
  }

  TableRequests directTables;
  TableRequests extendedTables;
  std::array<uint8_t, kGroupCount + 1> boundaries;
  std::array<Entry, kMaxEntries> entries;
};

}  // namespace qev::gpu
