// Everything that steers the online stand-ins.
#pragma once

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

}  // namespace qev::host
