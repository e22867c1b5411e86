// Shared by the operations that take the game's context handle and return a status.
#pragma once

#include <cstdint>

#include "qev/hand/hand_tracker.h"
#include "tracker/tracker.h"

namespace qev::hand {

inline constexpr int32_t kOk = 0;

constexpr int32_t statusOf(bool succeeded) { return succeeded ? kOk : HAND_TRACKER_ERROR; }

// `context` must not be null.
inline HandTracker& trackerAt(void* context) { return *static_cast<HandTracker*>(context); }

}  // namespace qev::hand
