// Steers the network connection, which is up until a program says otherwise.
#pragma once

#include <cstdint>
#include <string>

#include "qev/platform/export.h"
#include "qev/platform/net_ctl.h"

namespace qev::host {

// The state changes at once; the event waits for the network control library's pump.
QEV_EXPORT void connectNetwork();
QEV_EXPORT void disconnectNetwork();

// Raises an event without changing the state.
QEV_EXPORT void raiseNetworkEvent(net_ctl::Event event);

// What the network control library reports, which is all zeros to begin with. An item is the given
// bytes, cut or filled up with zeros.
QEV_EXPORT void setNetworkItem(uint32_t number, std::string bytes);
QEV_EXPORT void setNatInfo(const net_ctl::NatInfo& natInfo);

// What a bandwidth test finds. To keep one running, hold "online_utility::getBandwidthTestStatus".
QEV_EXPORT void setBandwidth(double uploadBitsPerSecond, double downloadBitsPerSecond);

}  // namespace qev::host
