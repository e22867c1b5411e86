#include "core/submit.h"
#include "qev/toolkit/events_client.h"

namespace qev::toolkit::zul {

int32_t eventsClientGetEvent(const EventsClientGetEventRequest& request,
                             Response<EventsClientEvents>* response) {
  return submit(request, response, [](const EventsClientGetEventRequest& r) {
    using enum EventsClientGetEventRequest::Target;
    RETURN_IF_FAILED(require(r.targetEvents != kListed || r.eventIds[0].id[0] != '\0'));
    return require(r.targetEvents != kAll ||
                   (r.limit >= 1 && r.limit <= EventsClientGetEventRequest::kMaxLimit));
  });
}

}  // namespace qev::toolkit::zul
