#pragma once

#include <cstdint>

#include "core/service.h"
#include "qev/json/json.h"
#include "qev/toolkit/events_client.h"

namespace qev::toolkit::zul {

class EventsClientService final : public ServiceBase {
 public:
  static constexpr ServiceType kServiceType = ServiceType::kEventsClient;

  int32_t processRequest(RequestMessage* message) override;
  static int32_t abort(int64_t handle, RequestType type);

 private:
  static int32_t getEvent(const EventsClientGetEventRequest& request,
                          Response<EventsClientEvents>& response, RequestMessage& message);

  static int32_t parseEvents(const Json::Value& reply, EventsClientEvents& payload, bool inFull);
  static int32_t parseEvent(const Json::Value& object, EventsClientEvent& event, bool inFull);
};

}  // namespace qev::toolkit::zul
