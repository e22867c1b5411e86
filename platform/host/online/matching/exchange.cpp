/*
 * Runs requests and queries against the shared server state on the calling thread, under the
 * server's lock. A request answers through a completion queued on the library's thread, while a
 * query returns its result at once. Both first need a started context, and a refusal at that stage
 * comes back directly, without a completion.
 */
#include "exchange.h"

#include <algorithm>
#include <atomic>

namespace qev::host::rooms {

int32_t Exchange::findOwnRoom(uint64_t roomId, Room** room) const {
  QEV_HOST_RETURN_IF_FAILED(require(server.rooms.contains(roomId), matching::kErrorNoSuchRoom));
  *room = &server.rooms.at(roomId);
  return require(findLocalMember(**room, client.contextId) != nullptr, matching::kErrorNotInRoom);
}

int32_t runRequest(const Call& call, const std::function<int32_t(Exchange&)>& serve) {
  static std::atomic<uint32_t> lastRequestId = 0;
  QEV_HOST_ENTER(call.name);
  Client client;
  QEV_HOST_RETURN_IF_FAILED(findClient(call.contextId, &client));
  QEV_HOST_RETURN_IF_FAILED(require(call.request != nullptr && call.requestId != nullptr));
  QEV_HOST_RETURN_IF_FAILED(require(call.option != nullptr && call.option->completion != nullptr));
  *call.requestId = ++lastRequestId;

  const int32_t injected = enterCall(call.name + "/server");
  // Held until the completion is queued, so the events that `serve` posts come before it.
  const auto server = lockState<Server>();
  Exchange exchange{*server, client};
  // An injected failure skips the server's work and still arrives through the completion.
  const int32_t error = injected != 0 ? injected : serve(exchange);
  // `reply` points into the records, so the closure carries both.
  post(call.contextId, [contextId = call.contextId, requestId = *call.requestId, error,
                        option = *call.option, reply = exchange.reply, records = exchange.records] {
    option.completion(contextId, requestId, /*event=*/0, error, reply, option.userArgument);
  });
  return 0;
}

int32_t runQuery(const char* name, uint16_t contextId, uint64_t roomId,
                 const std::function<int32_t(Room&)>& read) {
  QEV_HOST_ENTER(name);
  Client client;
  QEV_HOST_RETURN_IF_FAILED(findClient(contextId, &client));
  const auto server = lockState<Server>();
  Room* room = nullptr;
  QEV_HOST_RETURN_IF_FAILED((Exchange{*server, client}.findOwnRoom(roomId, &room)));
  return read(*room);
}

// With worlds 7 and 9, kFirstWorld becomes 7; with no worlds it stays and is refused.
int32_t resolveWorld(const Server& server, uint32_t* worldId) {
  if (*worldId == matching::kFirstWorld && !server.worldIds.empty()) {
    *worldId = server.worldIds.front();
  }
  return require(std::ranges::count(server.worldIds, *worldId) != 0, matching::kErrorNoSuchWorld);
}

}  // namespace qev::host::rooms
