#include "fuzz/reply_fuzzer.h"
#include "qev/toolkit/events_client.h"

namespace qev::toolkit::zul::fuzz {
namespace {

[[maybe_unused]] const bool added[] = {
    addRequest(eventsClientGetEvent, [](auto& request) { request.eventIds[0] = {"in full"}; }),
    addRequest(eventsClientGetEvent,
               [](auto& request) {
                 request.targetEvents = EventsClientGetEventRequest::Target::kAll;
                 request.limit = 1;
               }),
};

}  // namespace
}  // namespace qev::toolkit::zul::fuzz
