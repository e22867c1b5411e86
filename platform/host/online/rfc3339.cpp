// The clock library's reader of date-time texts.
#include <chrono>
#include <optional>
#include <string_view>

#include "qev/platform/rtc.h"
#include "support/entry.h"

namespace qev::inline platform::rtc {
namespace {

namespace chrono = std::chrono;

// Takes fields off the front of a text, and remembers when one was not there.
class Scanner {
 public:
  explicit Scanner(std::string_view text) : rest_(text) {}

  // Takes the next character if it is one of these.
  bool accept(std::string_view characters) {
    const bool found = !rest_.empty() && characters.find(rest_.front()) != std::string_view::npos;
    rest_.remove_prefix(found ? 1 : 0);
    return found;
  }

  // A failure sticks, so callers read on through all fields and ask matchedAll() once at the end.
  void expect(std::string_view characters) { failed_ |= !accept(characters); }

  bool atDigit() const { return !rest_.empty() && rest_.front() >= '0' && rest_.front() <= '9'; }

  // Takes exactly numDigits digits: for two, "7T" fails and "123" leaves the 3 for the next
  // reader.
  int number(int numDigits, int max) {
    int value = 0;
    for (; numDigits > 0 && atDigit(); --numDigits) {
      value = value * 10 + (rest_.front() - '0');
      rest_.remove_prefix(1);
    }
    failed_ |= numDigits != 0 || value > max;
    return value;
  }

  bool matchedAll() const { return !failed_ && rest_.empty(); }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

// Year and month are read into locals first, since the operands of / have no fixed order. 30
// February passes here and fails at date.ok() in readTick().
chrono::year_month_day readDate(Scanner& text) {
  const int year = text.number(4, 9999);
  text.expect("-");
  const int month = text.number(2, 12);
  text.expect("-");
  return chrono::year(year) / month / text.number(2, 31);
}

chrono::minutes readHoursAndMinutes(Scanner& text) {
  const chrono::hours hours(text.number(2, 23));
  text.expect(":");
  return hours + chrono::minutes(text.number(2, 59));
}

// 60 is a leap second. Digits beyond the microsecond count for nothing.
chrono::microseconds readSeconds(Scanner& text) {
  chrono::microseconds time = chrono::seconds(text.number(2, 60));
  if (text.accept(".")) {
    chrono::microseconds place = chrono::seconds(1);
    do {
      // For ".25" the places are 100000 and 10000 microseconds, giving 200000 + 50000. After six
      // digits the division yields 0. A point with no digit behind it fails, as the loop body runs
      // at least once.
      place /= 10;
      time += place * text.number(1, 9);
    } while (text.atDigit());
  }
  return time;
}

chrono::minutes readOffset(Scanner& text) {
  if (text.accept("Zz")) {
    return {};
  }
  if (text.accept("-")) {
    return -readHoursAndMinutes(text);
  }
  text.expect("+");
  return readHoursAndMinutes(text);
}

std::optional<Tick> readTick(Scanner text) {
  const chrono::year_month_day date = readDate(text);
  text.expect("Tt");
  chrono::microseconds time = readHoursAndMinutes(text);
  text.expect(":");
  time += readSeconds(text);
  // The text is local time, so the offset comes off: 00:30+01:00 makes -30 minutes, which the date
  // added below turns into 23:30 of the day before.
  time -= readOffset(text);
  if (!text.matchedAll() || !date.ok()) {
    return std::nullopt;
  }
  time += chrono::sys_days(date).time_since_epoch();
  // A time before 1970 is refused.
  return time.count() >= 0 ? std::optional<Tick>(time.count()) : std::nullopt;
}

}  // namespace

int32_t parseRfc3339(const char* text, Tick* tick) {
  QEV_HOST_ENTER_RELIABLE("rtc::parseRfc3339");
  if (text == nullptr || tick == nullptr) {
    return kErrorInvalidArgument;
  }
  // A refused text sets the tick to 0.
  const std::optional<Tick> parsed = readTick(Scanner(text));
  *tick = parsed.value_or(0);
  return parsed ? 0 : kErrorInvalidArgument;
}

}  // namespace qev::inline platform::rtc
