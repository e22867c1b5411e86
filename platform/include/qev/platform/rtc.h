// The real-time clock library (libQevRtc). All times are UTC.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::rtc {

inline constexpr int32_t kErrorInvalidArgument = 0x80a80001;

// Microseconds since the start of 1970.
using Tick = uint64_t;

struct DateTime {
  uint16_t year;
  uint16_t month;  // 1..12
  uint16_t day;    // 1..31
  uint16_t hour;
  uint16_t minute;
  uint16_t second;
  uint32_t microsecond;
};

QEV_EXPORT int32_t getCurrentTick(Tick* tick);
QEV_EXPORT int32_t tickToDateTime(Tick tick, DateTime* dateTime);

// Reads an RFC 3339 text such as 2020-01-31T23:59:59.5+09:00. One that is malformed or from before
// 1970 is an error, and gives 0.
QEV_EXPORT int32_t parseRfc3339(const char* text, Tick* tick);

// Seconds since the start of 1970, with the microseconds dropped. A date or a time of day that does
// not exist, such as February 30 or 24:00, is an error.
QEV_EXPORT int32_t dateTimeToSeconds(const DateTime* dateTime, int64_t* seconds);

}  // namespace qev::inline platform::rtc
