// The fields that the events client and the tournament service both read and send.
#pragma once

#include <span>
#include <string_view>

#include "qev/toolkit/event_records.h"
#include "services/common/member_reader.h"

namespace qev::toolkit::zul {

// The event type beside which all others are sorted.
inline constexpr std::string_view kOfficialBroadCastType = "officialBroadCast";

// The text of either service's event id, even if the game left it without a terminator.
template <class EventId>
std::string_view idTextOf(const EventId& eventId) {
  return textOf(std::span(eventId.id).first(EventId::kMaxLength));
}

// Rules for a MemberReader.
inline constexpr auto readId = [](auto& record, const Json::Value& value) {
  readText(record.id, value);
};

inline void readDuration(EventDuration& duration, const Json::Value& object) {
  MemberReader(object)
      .always("registerStartDate", duration.registerStartDate)
      .always("registerEndDate", duration.registerEndDate)
      .always("eventStartDate", duration.eventStartDate)
      .always("eventEndDate", duration.eventEndDate);
}

inline void readColor(EventColor& color, const Json::Value& object) {
  MemberReader(object).always("r", color.r).always("g", color.g).always("b", color.b);
}

}  // namespace qev::toolkit::zul
