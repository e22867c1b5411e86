// What the events of events_client.h and of tournament.h have in common.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::toolkit::zul {

// Dates are texts, as the server writes them.
inline constexpr size_t kMaxEventDateLength = 20;

// When users can register for an event, and when it takes place.
struct EventDuration {
  char registerStartDate[kMaxEventDateLength + 1] = {};
  char registerEndDate[kMaxEventDateLength + 1] = {};
  char eventStartDate[kMaxEventDateLength + 1] = {};
  char eventEndDate[kMaxEventDateLength + 1] = {};
};

struct EventColor {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
};

}  // namespace qev::toolkit::zul
