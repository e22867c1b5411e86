#pragma once

#include "qev/platform/rtc.h"
#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {

// 0 for a date that is missing, or that the clock library cannot read.
inline rtc::Tick dateOf(const Json::Value& value) {
  constexpr size_t kMaxLength = 127;
  rtc::Tick tick = 0;
  if (!stringOf(value).empty()) {
    char text[kMaxLength + 1];
    readText(text, value);
    rtc::parseRfc3339(text, &tick);
  }
  return tick;
}

}  // namespace qev::toolkit::zul
