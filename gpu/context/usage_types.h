// What the layout and the commit have to agree on about input-usage slots.

#pragma once

#include <cstdint>
#include <span>

#include "qev/gpu/resource_layout.h"
#include "qev/gpu/shader_binary.h"
#include "qev/gpu/shader_stage.h"

namespace qev::gpu {

constexpr bool isExtended(const InputUsageSlot& slot) {
  return slot.startRegister >= kUserDataRegisterCount;
}

// The slot's register, or its dword of the extended table.
constexpr uint8_t placeOf(const InputUsageSlot& slot) {
  return isExtended(slot) ? slot.startRegister - kUserDataRegisterCount : slot.startRegister;
}

constexpr uint8_t handlerIndex(UsageType type, bool extended) {
  return 2 * static_cast<uint8_t>(type) + (extended ? 1 : 0);
}

inline constexpr uint32_t kHandlerCount = handlerIndex(UsageType::kExtendedTable, true) + 1;

// The size of the extended table that the slots need; 0 for none.
uint16_t countExtendedDwords(std::span<const InputUsageSlot> slots);

}  // namespace qev::gpu
