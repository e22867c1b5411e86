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

}  // namespace qev::host
