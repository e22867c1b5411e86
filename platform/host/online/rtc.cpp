/*
 * Tells the time and converts between ticks and calendar fields. A tick counts microseconds from
 * the start of 1970 in UTC. getCurrentTick() follows the system clock until setWallClock() stops
 * it at a given time, which resetOnline() undoes; the two conversions touch no shared state.
 */
#include "qev/platform/rtc.h"

#include <chrono>
#include <optional>

#include "qev/host/wall_clock.h"
#include "stand_in.h"

namespace qev::inline platform::rtc {
namespace {

namespace chrono = std::chrono;

// The start of the year 10000.
constexpr Tick kEndOfCalendar = 253'402'300'800'000'000;

// Empty while the clock follows the system.
struct Clock {
  std::optional<chrono::microseconds> stoppedAt;
};

// As tickToDateTime gives it: no hour 24 and no leap second.
bool isTimeOfDay(const DateTime& time) {
  return chrono::hours(time.hour) < chrono::days(1) &&
         chrono::minutes(time.minute) < chrono::hours(1) &&
         chrono::seconds(time.second) < chrono::minutes(1) &&
         chrono::microseconds(time.microsecond) < chrono::seconds(1);
}

}  // namespace

int32_t getCurrentTick(Tick* tick) {
  QEV_HOST_ENTER("rtc::getCurrentTick");
  if (tick == nullptr) {
    return kErrorInvalidArgument;
  }
  const auto now = chrono::floor<chrono::microseconds>(chrono::system_clock::now());
  *tick = host::lockState<Clock>()->stoppedAt.value_or(now.time_since_epoch()).count();
  return 0;
}

int32_t tickToDateTime(Tick tick, DateTime* dateTime) {
  QEV_HOST_ENTER("rtc::tickToDateTime");
  // The bound keeps the year within four digits.
  if (dateTime == nullptr || tick >= kEndOfCalendar) {
    return kErrorInvalidArgument;
  }
  const chrono::sys_time<chrono::microseconds> time{chrono::microseconds(tick)};
  // Splitting at midnight leaves less than a day: tick 86'400'000'001 gives 2 January 1970,
  // 00:00:00 and 1 microsecond.
  const chrono::sys_days midnight = chrono::floor<chrono::days>(time);
  const chrono::year_month_day date(midnight);
  const chrono::hh_mm_ss timeOfDay(time - midnight);
  *dateTime = {
      .year = static_cast<uint16_t>(static_cast<int>(date.year())),
      .month = static_cast<uint16_t>(static_cast<unsigned>(date.month())),
      .day = static_cast<uint16_t>(static_cast<unsigned>(date.day())),
      .hour = static_cast<uint16_t>(timeOfDay.hours().count()),
      .minute = static_cast<uint16_t>(timeOfDay.minutes().count()),
      .second = static_cast<uint16_t>(timeOfDay.seconds().count()),
      .microsecond = static_cast<uint32_t>(timeOfDay.subseconds().count()),
  };
  return 0;
}

// The microsecond must be in range but is left out of the sum, so 00:01:30 and 500000 microseconds
// on 1 January 1970 gives 90. Dates before 1970 give negative seconds.
int32_t dateTimeToSeconds(const DateTime* dateTime, int64_t* seconds) {
  QEV_HOST_ENTER("rtc::dateTimeToSeconds");
  if (dateTime == nullptr || seconds == nullptr) {
    return kErrorInvalidArgument;
  }
  const chrono::year_month_day date =
      chrono::year(dateTime->year) / int{dateTime->month} / int{dateTime->day};
  // ok() refuses days the month lacks, such as 30 February, before sys_days would carry them into
  // March.
  if (!date.ok() || !isTimeOfDay(*dateTime)) {
    return kErrorInvalidArgument;
  }
  const chrono::sys_seconds time = chrono::sys_days(date) + chrono::hours(dateTime->hour) +
                                   chrono::minutes(dateTime->minute) +
                                   chrono::seconds(dateTime->second);
  *seconds = time.time_since_epoch().count();
  return 0;
}

}  // namespace qev::inline platform::rtc

namespace qev::host {

// Later readings all give this time until the next call or a reset.
void setWallClock(std::chrono::microseconds time) { lockState<rtc::Clock>()->stoppedAt = time; }

}  // namespace qev::host
