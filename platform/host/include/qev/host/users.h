// Steers the console's local users: their accounts, logging in to the console and signing in to
// the online services.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::host {

struct Account {
  uint64_t accountId = 0;
  std::string onlineId{};
  online::Device platform = online::Device::kLum4;
};

// Adds a user who was logged in and signed in before the program started, so no event is raised.
// Any number can be added, but the user service lists only the four with the lowest ids.
QEV_EXPORT void addSignedInUser(int32_t userId, const Account& account);

// The user service's callback has run, on another thread, when these return. A user who logs in
// is not signed in yet; one who logs out is signed out too, without a sign-in event.
QEV_EXPORT void logIn(int32_t userId, const Account& account);
QEV_EXPORT void logOut(int32_t userId);

// The state changes at once; the event waits for the manager's toolkit pump.
QEV_EXPORT void signIn(int32_t userId);
QEV_EXPORT void signOut(int32_t userId);

// For the score and storage libraries. It is mutual.
QEV_EXPORT void addFriendship(uint64_t accountId, uint64_t friendAccountId);

// A message from a remote player, which waits for the manager's own pump.
QEV_EXPORT void receiveInGameMessage(const Account& from, const Account& to,
                                     std::span<const uint8_t> data);

struct SentInGameMessage {
  online::AccountAddress to;
  online::AccountAddress from;
  std::vector<uint8_t> data;
};

// The messages sent since the last call, oldest first. One to a local user also comes back.
QEV_EXPORT std::vector<SentInGameMessage> takeSentInGameMessages();

}  // namespace qev::host
