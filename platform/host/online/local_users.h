// The table of local users, for the stand-ins that act on a user's behalf.
#pragma once

#include <cstdint>
#include <optional>

#include "qev/host/users.h"

namespace qev::host {

struct LocalUser {
  int32_t userId = 0;
  Account account;
  bool loggedIn = false;
  bool signedIn = false;
};

// A user stays known after logging out.
std::optional<LocalUser> findUser(int32_t userId);
std::optional<LocalUser> findUserByAccountId(uint64_t accountId);

// The account of any known user, logged in or not.
std::optional<Account> findAccount(uint64_t accountId);
std::optional<Account> findAccount(const online::OnlineId& onlineId);

bool areFriends(uint64_t accountId, uint64_t otherAccountId);

// Signs in a user who is logged in and signed out, as signIn() does. False, with no event, for
// anyone else.
bool signInLoggedInUser(int32_t userId);

}  // namespace qev::host
