// The system service library (libQevSystemService).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::system_service {

inline constexpr int32_t kErrorInvalidArgument = 0x80c40001;

// In Status::overlays: one of the system's screens, such as the trophy list, covers the game.
inline constexpr uint8_t kSystemScreenOpen = 1U << 0;

struct Status {
  uint8_t reserved[5];
  uint8_t overlays;
  uint8_t reserved2[130];
};
static_assert(sizeof(Status) == 136 && offsetof(Status, overlays) == 5);

// Only 0 is success.
QEV_EXPORT int32_t getStatus(Status* status);

}  // namespace qev::inline platform::system_service
