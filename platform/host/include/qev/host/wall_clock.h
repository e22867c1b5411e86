// Steers the real-time clock library, which follows the machine's clock until it is set.
#pragma once

#include <chrono>

#include "qev/platform/export.h"

namespace qev::host {

// Stops the clock at this time after the start of 1970.
QEV_EXPORT void setWallClock(std::chrono::microseconds time);

}  // namespace qev::host
