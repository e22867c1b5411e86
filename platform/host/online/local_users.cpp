// The user service, and the account half of the online-services manager.
#include "local_users.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

#include "qev/platform/online_manager.h"
#include "qev/platform/user_service.h"
#include "stand_in.h"

namespace qev::host {
namespace {

using Users = std::map<int32_t, LocalUser>;
using Friendships = std::set<std::pair<uint64_t, uint64_t>>;  // the lower account id first

struct SignInEvent {
  int32_t userId;
  online_manager::SignInState state;
};

// A library's one toolkit callback, which counts as a live handle while it is registered. The codes
// are the library's own.
template <typename Function, int32_t kInvalidArgument, int32_t kAlreadyRegistered,
          int32_t kNotRegistered>
class ToolkitCallback : public CallbackSlot<Function> {
 public:
  explicit ToolkitCallback(std::string_view kind) : kind_(kind) {}

  int32_t add(Function function, void* userArgument) {
    if (function == nullptr) {
      return kInvalidArgument;
    }
    return counted(this->set(function, userArgument), +1) ? 0 : kAlreadyRegistered;
  }

  int32_t remove() { return counted(this->clear(), -1) ? 0 : kNotRegistered; }

 private:
  bool counted(bool changed, int change) {
    if (changed) {
      countHandles(kind_, change);
    }
    return changed;
  }

  const std::string_view kind_;
};

struct Callbacks {
  ToolkitCallback<user_service::EventCallback, user_service::kErrorInvalidArgument,
                  user_service::kErrorAlreadyRegistered, user_service::kErrorNotRegistered>
      login{"user_service::callback"};
  ToolkitCallback<online_manager::SignInCallback, online_manager::kErrorInvalidArgument,
                  online_manager::kErrorAlreadyRegistered, online_manager::kErrorNotRegistered>
      signIn{"online_manager::callback"};
};

Callbacks& callbacks() { return immortal<Callbacks>(); }

void raiseUserEvent(user_service::Event event) {
  runOnAnotherThread([&] { callbacks().login.call(&event); });
}

online_manager::SignInState signInStateOf(bool signedIn) {
  return signedIn ? online_manager::SignInState::kSignedIn
                  : online_manager::SignInState::kSignedOut;
}

void setSignedIn(int32_t userId, bool signedIn) {
  lockState<Users>()->at(userId).signedIn = signedIn;
  postToPump(SignInEvent{userId, signInStateOf(signedIn)});
}

// Stores what `read` takes from a user who was found.
template <typename Value, typename Read>
int32_t report(const std::optional<LocalUser>& user, Value* value, Read read) {
  if (value == nullptr) {
    return online_manager::kErrorInvalidArgument;
  }
  if (!user) {
    return online_manager::kErrorUserNotFound;
  }
  *value = read(*user);
  return 0;
}

template <typename Matches>
std::optional<Account> findAccountThat(Matches matches) {
  const auto users = lockState<Users>();
  for (const auto& [userId, user] : *users) {
    if (matches(user.account)) {
      return user.account;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<LocalUser> findUser(int32_t userId) {
  const auto users = lockState<Users>();
  const auto found = users->find(userId);
  return found == users->end() ? std::nullopt : std::optional(found->second);
}

std::optional<LocalUser> findUserByAccountId(uint64_t accountId) {
  const auto users = lockState<Users>();
  for (const auto& [userId, user] : *users) {
    if (user.loggedIn && user.account.accountId == accountId) {
      return user;
    }
  }
  return std::nullopt;
}

std::optional<Account> findAccount(uint64_t accountId) {
  return findAccountThat([&](const Account& account) { return account.accountId == accountId; });
}

std::optional<Account> findAccount(const online::OnlineId& onlineId) {
  const std::string_view name(onlineId.text, strnlen(onlineId.text, online::kMaxOnlineIdLength));
  return findAccountThat([&](const Account& account) { return account.onlineId == name; });
}

bool areFriends(uint64_t accountId, uint64_t otherAccountId) {
  return lockState<Friendships>()->contains(std::minmax(accountId, otherAccountId));
}

void addFriendship(uint64_t accountId, uint64_t friendAccountId) {
  lockState<Friendships>()->insert(std::minmax(accountId, friendAccountId));
}

void addSignedInUser(int32_t userId, const Account& account) {
  (*lockState<Users>())[userId] = {userId, account, /*loggedIn=*/true, /*signedIn=*/true};
}

void logIn(int32_t userId, const Account& account) {
  (*lockState<Users>())[userId] = {userId, account, /*loggedIn=*/true, /*signedIn=*/false};
  raiseUserEvent({user_service::EventType::kLogin, userId});
}

void logOut(int32_t userId) {
  {
    const auto users = lockState<Users>();
    users->at(userId).loggedIn = false;
    users->at(userId).signedIn = false;
  }
  raiseUserEvent({user_service::EventType::kLogout, userId});
}

void signIn(int32_t userId) { setSignedIn(userId, true); }

bool signInLoggedInUser(int32_t userId) {
  const auto users = lockState<Users>();
  const auto found = users->find(userId);
  if (found == users->end() || !found->second.loggedIn || found->second.signedIn) {
    return false;
  }
  found->second.signedIn = true;
  postToPump(SignInEvent{userId, online_manager::SignInState::kSignedIn});
  return true;
}

void signOut(int32_t userId) { setSignedIn(userId, false); }

}  // namespace qev::host

namespace qev::inline platform::user_service {

int32_t getLoginUserList(LoginUserList* list) {
  QEV_HOST_ENTER("user_service::getLoginUserList");
  if (list == nullptr) {
    return kErrorInvalidArgument;
  }
  std::ranges::fill(list->userIds, kNoUser);
  size_t count = 0;
  const auto users = host::lockState<host::Users>();
  for (const auto& [userId, user] : *users) {
    if (user.loggedIn && count < kMaxLoginUsers) {
      list->userIds[count++] = userId;
    }
  }
  return 0;
}

int32_t registerToolkitCallback(EventCallback callback, void* userArgument) {
  QEV_HOST_ENTER("user_service::registerToolkitCallback");
  return host::callbacks().login.add(callback, userArgument);
}

int32_t unregisterToolkitCallback() {
  QEV_HOST_ENTER_RELIABLE("user_service::unregisterToolkitCallback");
  return host::callbacks().login.remove();
}

}  // namespace qev::inline platform::user_service

namespace qev::inline platform::online_manager {

using host::LocalUser;

int32_t getAccountId(int32_t userId, uint64_t* accountId) {
  QEV_HOST_ENTER("online_manager::getAccountId");
  return host::report(host::findUser(userId), accountId,
                      [](const LocalUser& user) { return user.account.accountId; });
}

int32_t getOnlineId(int32_t userId, online::OnlineId* onlineId) {
  QEV_HOST_ENTER("online_manager::getOnlineId");
  return host::report(host::findUser(userId), onlineId,
                      [](const LocalUser& user) { return host::onlineIdOf(user.account); });
}

int32_t getUserIdByAccountId(uint64_t accountId, int32_t* userId) {
  QEV_HOST_ENTER("online_manager::getUserIdByAccountId");
  return host::report(host::findUserByAccountId(accountId), userId,
                      [](const LocalUser& user) { return user.userId; });
}

int32_t getSignInState(int32_t userId, SignInState* state) {
  QEV_HOST_ENTER("online_manager::getSignInState");
  return host::report(host::findUser(userId), state,
                      [](const LocalUser& user) { return host::signInStateOf(user.signedIn); });
}

int32_t registerToolkitCallback(SignInCallback callback, void* userArgument) {
  QEV_HOST_ENTER("online_manager::registerToolkitCallback");
  return host::callbacks().signIn.add(callback, userArgument);
}

int32_t unregisterToolkitCallback() {
  QEV_HOST_ENTER_RELIABLE("online_manager::unregisterToolkitCallback");
  return host::callbacks().signIn.remove();
}

int32_t pumpToolkitCallbacks() {
  QEV_HOST_ENTER_RELIABLE("online_manager::pumpToolkitCallbacks");
  for (const auto& [userId, state] : host::takePumpedEvents<host::SignInEvent>()) {
    host::callbacks().signIn.call(userId, state);
  }
  return 0;
}

}  // namespace qev::inline platform::online_manager
