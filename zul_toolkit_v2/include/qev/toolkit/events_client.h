// The events that are published under the title's service label: a page of all of them, a list of
// chosen ones, or one in full.
//
//   EventsClientGetEventRequest request;
//   std::strcpy(request.eventIds[0].id, eventId);
//   eventsClientGetEvent(request, &response);
//   ...
//   show(response.get()->events[0].detail->description);
//
// Texts of a reply are cut to their fields. request.h says what all entry functions have in common.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>

#include "qev/platform/export.h"
#include "qev/toolkit/event_records.h"
#include "qev/toolkit/owning_record.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct EventsClientEventId {
  static constexpr size_t kMaxLength = 37;

  char id[kMaxLength + 1] = {};  // without a terminator, the first kMaxLength characters count
};

struct EventsClientUserStatus {
  uint32_t registered = 0;    // 1 when the calling user is registered for the event
  bool autoBootFlag = false;  // the user wants the game to start by itself for it
};

struct EventsClientOfficialBroadCastDetail {
  enum class ServiceProvider : uint32_t { kUnknown = 0, kUstream = 1, kTwitch = 2, kYtLive = 3 };

  ServiceProvider serviceProvider = ServiceProvider::kUnknown;
  char channel[401] = {};
};

struct EventsClientInGameDetail : Record<EventsClientInGameDetail> {
  OwnedText bootArgument;  // as the server sent it; not decoded

  // Counts the terminator.
  uint64_t bootArgumentSize() const { return bootArgument ? bootArgument.view().size() + 1 : 0; }
};

// Of an event in the platform's video-editing application.
struct EventsClientKelvaraDetail {
  char tag[257] = {};
  char contentId[37] = {};
};

struct EventsClientEventData {
  static constexpr size_t kMaxUrlLength = 512;

  char titleIconImageUrl[kMaxUrlLength + 1] = {};
  char backgroundMusicUrl[kMaxUrlLength + 1] = {};
  char backgroundImageUrl[kMaxUrlLength + 1] = {};
  char rewardsImageUrl[kMaxUrlLength + 1] = {};
};

// A copy whose boot argument cannot be allocated lacks only that.
struct EventsClientEventDetail {
  static constexpr size_t kMaxRelatedEvents = 6;

  EventsClientUserStatus userStatus;

  // The event's type says which one of these is filled.
  EventsClientOfficialBroadCastDetail officialBroadCastDetail;
  EventsClientInGameDetail inGameDetail;
  EventsClientKelvaraDetail kelvaraDetail;

  EventsClientEventData eventData;
  EventColor fontColor;
  bool lumVantor = false;  // taking part needs the premium subscription
  EventColor tileColor;
  bool closed = false;
  EventColor focusColor;
  uint8_t tileOpacity = 0;
  EventsClientEventId relatedEvents[kMaxRelatedEvents];  // the first empty id ends the list
  char titleName[129] = {};
  char promoterName[129] = {};
  char description[5001] = {};
  char rewards[501] = {};
  char externalLinkUrl[1001] = {};
  char requirements[501] = {};

  // Clears the two flags, the opacity and the six texts. The records inside stay as they are.
  void reset() {
    lumVantor = false;
    closed = false;
    tileOpacity = 0;
    const auto clear = [](auto&... texts) { (std::ranges::fill(texts, '\0'), ...); };
    clear(titleName, promoterName, description, rewards, externalLinkUrl, requirements);
  }

  void copyFrom(const EventsClientEventDetail& other) { *this = other; }
};

// Goes by where the server's text sorts: any before "officialBroadCast", an absent one included, is
// kInGame, and any after it kKelvara.
enum class EventsClientEventType : uint32_t {
  kNone = 0,
  kInGame = 1,
  kOfficialBroadCast = 2,
  kKelvara = 3,
};

struct EventsClientEventFields {
  uint64_t registeredUserCount = 0;
  OwnedRecord<EventsClientEventDetail> detail;  // of an event that was read in full
  EventsClientEventId eventId;
  EventDuration duration;
  EventsClientEventType eventType = EventsClientEventType::kNone;
  char bannerImageUrl[EventsClientEventData::kMaxUrlLength + 1] = {};
  char eventName[257] = {};
  char lastUpdate[kMaxEventDateLength + 1] = {};
  bool hasDetail = false;  // it was read in full

  auto ownedMembers() const { return std::tie(detail); }
};
struct EventsClientEvent : OwningRecord<EventsClientEventFields> {};

struct EventsClientEvents : Payload<EventsClientEvents> {
  OwnedArray<EventsClientEvent> events;

  uint64_t numEvents() const { return events.size(); }
};

struct EventsClientGetEventRequest : Request<RequestType::kEventsClientGetEvent> {
  static constexpr size_t kMaxEventIds = 16;
  static constexpr uint64_t kMaxLimit = 100;

  enum class Sort : uint32_t { kEventStartDate = 0, kEventEndDate = 1, kRegisteredUserCount = 2 };
  enum class Target : uint32_t { kListed = 0, kAll = 1 };

  Sort sort = Sort::kEventStartDate;  // for kAll
  Target targetEvents = Target::kListed;

  // For kListed: at least one id. The first empty one ends the list. A single event is read in
  // full, several without their details.
  EventsClientEventId eventIds[kMaxEventIds];

  uint64_t limit = 0;   // for kAll: 1 to kMaxLimit
  uint64_t offset = 0;  // for kAll
};

// A request that fails leaves no events, unless the library pool was too full to begin it: then the
// payload is as it was before.
QEV_EXPORT int32_t eventsClientGetEvent(const EventsClientGetEventRequest& request,
                                        Response<EventsClientEvents>* response);

}  // namespace qev::toolkit::zul
