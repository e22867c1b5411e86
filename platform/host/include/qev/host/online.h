// Everything that steers the online stand-ins.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "qev/host/accounts.h"
#include "qev/host/dialog.h"
#include "qev/host/invitation_dialog.h"
#include "qev/host/network.h"
#include "qev/host/room_server.h"
#include "qev/host/score_boards.h"
#include "qev/host/small_storage.h"
#include "qev/host/store.h"
#include "qev/host/trophies.h"
#include "qev/host/users.h"
#include "qev/host/wall_clock.h"
#include "qev/host/web_server.h"
#include "qev/host/word_filter.h"
#include "qev/platform/export.h"

namespace qev::host {

// Back to the state of a fresh program: no users, routes, records or waiting events, the network
// up and the clock running. Handles stay alive, so that a leak still shows.
QEV_EXPORT void resetOnline();

// Waits until the online stand-ins are running none of the callbacks registered with them, on
// whatever thread, and returns how many such calls they have begun since the program started;
// nullopt when one still runs after `timeout`. The same count on either side of a stretch of time
// means that no callback ran within it. An event that waits for its pump counts once it is pumped;
// the completion of a matching request, which runs while its caller waits, never counts.
[[nodiscard]] QEV_EXPORT std::optional<uint64_t> callbacksBegunOnceIdle(
    std::chrono::milliseconds timeout = std::chrono::seconds(30));

}  // namespace qev::host
