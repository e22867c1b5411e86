#include "services/events_client/events_client_service.h"

#include <algorithm>
#include <iterator>
#include <span>
#include <string_view>

#include "services/common/event_fields.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

using Sort = EventsClientGetEventRequest::Sort;
using Target = EventsClientGetEventRequest::Target;
using ServiceProvider = EventsClientOfficialBroadCastDetail::ServiceProvider;

constexpr std::string_view kApiGroup = "sdk:eventsClient";

constexpr Verbatim kListFields = {
    "eventId,eventType,eventName,lastUpdate,duration,registeredUserCount,bannerImageUrl"};
constexpr Verbatim kFullFields = {
    "eventId,eventType,userStatus,registeredUserCount,lastUpdate,closed,eventDetail,eventData,"
    "inGameDetail,officialBroadCastDetail,kelvaraDetail"};

constexpr SortOrderRule<EventsClientEventType> kEventTypeRule = {
    .known = kOfficialBroadCastType,
    .before = EventsClientEventType::kInGame,
    .equal = EventsClientEventType::kOfficialBroadCast,
    .after = EventsClientEventType::kKelvara};

constexpr NamedValue<ServiceProvider> kServiceProviders[] = {{"USTREAM", ServiceProvider::kUstream},
                                                             {"TWITCH", ServiceProvider::kTwitch},
                                                             {"YTLIVE", ServiceProvider::kYtLive}};

std::string_view sortText(Sort sort) {
  switch (sort) {
    case Sort::kEventStartDate:
      return "eventStartDate";
    case Sort::kEventEndDate:
      return "eventEndDate";
    default:
      return "registeredUserCount";
  }
}

std::span<const EventsClientEventId> listedIds(const EventsClientGetEventRequest& request) {
  const auto isEmpty = [](const EventsClientEventId& eventId) { return idTextOf(eventId).empty(); };
  return {std::begin(request.eventIds), std::ranges::find_if(request.eventIds, isEmpty)};
}

bool readsOneInFull(const EventsClientGetEventRequest& request) {
  return request.targetEvents != Target::kAll && listedIds(request).size() == 1;
}

void appendPath(PathBuilder& path, const EventsClientGetEventRequest& request) {
  path.append("/v1/zulServiceLabels/%d/events", request.serviceLabel);
  if (request.targetEvents == Target::kAll) {
    path.append("?targetEvents=all&fields=%s&limit=%lu&offset=%lu&sort=%s", kListFields,
                request.limit, request.offset, sortText(request.sort));
  } else if (readsOneInFull(request)) {
    path.append("/%s?fields=%s", idTextOf(request.eventIds[0]), kFullFields);
  } else {
    path.append("?targetEvents=custom&fields=%s&eventIds=", kListFields);
    path.appendList(listedIds(request), [&](const EventsClientEventId& eventId) {
      path.append("%s", idTextOf(eventId));
    });
  }
}

void readUserStatus(EventsClientUserStatus& status, const Json::Value& object) {
  status.registered = stringOf(object["status"]) == "registered" ? 1 : 0;
  status.autoBootFlag = object["autoBootPreference"]["autoBootFlag"].getBoolean();
}

void readEventData(EventsClientEvent& event, const Json::Value& object) {
  EventsClientEventData& data = event.detail->eventData;
  MemberReader(object)
      .always("bannerImageUrl", event.bannerImageUrl)
      .always("backgroundImageUrl", data.backgroundImageUrl)
      .always("backgroundMusicUrl", data.backgroundMusicUrl)
      .always("rewardsImageUrl", data.rewardsImageUrl)
      .always("titleIconImageUrl", data.titleIconImageUrl);
}

// The one of the three details that belongs to the event's type.
int32_t readDetailOfType(EventsClientEvent& event, const Json::Value& object) {
  EventsClientEventDetail& detail = *event.detail;
  if (event.eventType == EventsClientEventType::kKelvara) {
    return MemberReader(object["kelvaraDetail"])
        .always("tag", detail.kelvaraDetail.tag)
        .always("contentId", detail.kelvaraDetail.contentId)
        .result();
  }
  if (event.eventType == EventsClientEventType::kOfficialBroadCast) {
    const Json::Value& broadCast = object["officialBroadCastDetail"];
    readText(detail.officialBroadCastDetail.channel, broadCast["channel"]);
    detail.officialBroadCastDetail.serviceProvider =
        valueNamed(stringOf(broadCast["serviceProvider"]), kServiceProviders);
    return kOk;
  }
  return MemberReader(object["inGameDetail"])
      .always("bootArgument", detail.inGameDetail.bootArgument)
      .result();
}

void readRelatedEvents(EventsClientEventDetail& detail, const Json::Value& array) {
  ElementCursor elements(array);
  for (EventsClientEventId& eventId : detail.relatedEvents) {
    readId(eventId, elements.next());
  }
}

void readEventDetail(EventsClientEvent& event, const Json::Value& object) {
  EventsClientEventDetail& detail = *event.detail;
  MemberReader(object)
      .always("duration", event.duration, readDuration)
      .always("lumVantor", detail.lumVantor)
      .always("titleName", detail.titleName)
      .always("eventName", event.eventName)
      .always("promoterName", detail.promoterName)
      .always("description", detail.description)
      .always("externalLinkUrl", detail.externalLinkUrl)
      .always("rewards", detail.rewards)
      .always("requirements", detail.requirements)
      .always("fontColor", detail.fontColor, readColor)
      .always("tileColor", detail.tileColor, readColor)
      .always("focusColor", detail.focusColor, readColor)
      .always("tileOpacity", detail.tileOpacity)
      .always("relatedEvents", detail, readRelatedEvents);
}

}  // namespace

int32_t EventsClientService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getEvent);
}

int32_t EventsClientService::abort(int64_t handle, RequestType) {
  abortWebCall(handle);
  return kOk;
}

int32_t EventsClientService::getEvent(const EventsClientGetEventRequest& request,
                                      Response<EventsClientEvents>& response,
                                      RequestMessage& message) {
  // Without memory for the call, the response keeps its earlier events.
  WebCall call(HttpMethod::kGet, kApiGroup);
  RETURN_IF_FAILED(call.path().result());
  response.reset();

  appendPath(call.path(), request);
  return call.sendAndFill(message, *response.getForWorker(),
                          [&](EventsClientEvents& payload, const Json::Value& reply) {
                            return parseEvents(reply, payload, readsOneInFull(request));
                          });
}

int32_t EventsClientService::parseEvents(const Json::Value& reply, EventsClientEvents& payload,
                                         bool inFull) {
  if (inFull) {
    RETURN_IF_FAILED(payload.events.allocate(1));
    return parseEvent(reply, payload.events[0], /*inFull=*/true);
  }
  return readList(payload.events, reply["events"],
                  [](EventsClientEvent& event, const Json::Value& element) {
                    return parseEvent(element, event, /*inFull=*/false);
                  });
}

int32_t EventsClientService::parseEvent(const Json::Value& object, EventsClientEvent& event,
                                        bool inFull) {
  MemberReader members(object);
  members.always("eventType", event.eventType, kEventTypeRule)
      .always("eventId", event.eventId, readId)
      .always("lastUpdate", event.lastUpdate)
      .always("registeredUserCount", event.registeredUserCount);
  event.hasDetail = inFull;
  if (!inFull) {
    return members.always("eventName", event.eventName)
        .always("bannerImageUrl", event.bannerImageUrl)
        .always("duration", event.duration, readDuration)
        .result();
  }
  RETURN_IF_FAILED(event.detail.allocate());
  return members.always("closed", event.detail->closed)
      .always("userStatus", event.detail->userStatus, readUserStatus)
      .always("eventData", event, readEventData)
      .inPlace(event, readDetailOfType)
      .always("eventDetail", event, readEventDetail)
      .result();
}

}  // namespace qev::toolkit::zul
