// The frame of every request. The server does its work inside the call, so that the request needs
// no copy; the events that this raises and then the completion come on the library's thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "library.h"
#include "records.h"
#include "server.h"

namespace qev::host::rooms {

// One request at the server.
struct Exchange {
  // The room, if the client is one of its members.
  int32_t findOwnRoom(uint64_t roomId, Room** room) const;

  template <class Reply>
  int32_t answer(Reply value) {
    reply = records.keep(value);
    return 0;
  }

  Server& server;
  Client client;
  Records records{};
  const void* reply = nullptr;
};

struct Call {
  std::string name;
  uint16_t contextId;
  const void* request;
  const matching::RequestOption* option;
  uint32_t* requestId;
};

// The result of `serve` is the completion's error.
int32_t runRequest(const Call& call, const std::function<int32_t(Exchange&)>& serve);

// The result of `read` is the call's.
int32_t runQuery(const char* name, uint16_t contextId, uint64_t roomId,
                 const std::function<int32_t(Room&)>& read);

constexpr int32_t require(bool condition, int32_t error = matching::kErrorInvalidArgument) {
  return condition ? 0 : error;
}

// Replaces matching::kFirstWorld.
int32_t resolveWorld(const Server& server, uint32_t* worldId);

}  // namespace qev::host::rooms
