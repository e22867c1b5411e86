// The console's side of the matching library: its contexts and the thread that calls back.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "qev/host/users.h"

namespace qev::host::rooms {

// A local user's started context.
struct Client {
  uint16_t contextId = 0;
  Account account{};
};

// 0, or the code with which the library refuses a call through that context.
int32_t findClient(uint16_t contextId, Client* client);
std::vector<Client> allClients();

// Runs `callback` on the library's thread, in order, unless the context is gone by then.
void post(uint16_t contextId, std::function<void()> callback);

// Returns once all that was posted has run.
void waitForCallbacks();

}  // namespace qev::host::rooms
