// Steers the network connection, which is up until a program says otherwise.
#pragma once

#include "qev/platform/export.h"
#include "qev/platform/net_ctl.h"

namespace qev::host {

// The state changes at once; the event waits for the network control library's pump.
QEV_EXPORT void connectNetwork();
QEV_EXPORT void disconnectNetwork();

// Raises an event without changing the state.
QEV_EXPORT void raiseNetworkEvent(net_ctl::Event event);

}  // namespace qev::host
