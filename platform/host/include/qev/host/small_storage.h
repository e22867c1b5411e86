// Fills the title's small storage, which a game can only read.
#pragma once

#include <cstdint>
#include <string>

#include "qev/platform/export.h"

namespace qev::host {

QEV_EXPORT void setSmallStorageSlot(uint32_t serviceLabel, uint32_t slotId, std::string bytes);

}  // namespace qev::host
