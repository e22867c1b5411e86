// What the online-services manager asks the servers about a title and its users.
#include <set>

#include "local_users.h"
#include "qev/host/accounts.h"
#include "qev/platform/online_manager.h"
#include "request_table.h"
#include "stand_in.h"

namespace qev::inline platform::online_manager {
namespace {

struct Title {
  std::set<int32_t> premiumUsers;
  std::optional<host::DevelopmentTitle> development;
};

struct Requests : host::RequestTable<kErrorInvalidId, kErrorAborted> {
  Requests() : RequestTable("online_manager::request") {}
};

Requests& requests() { return host::immortal<Requests>(); }

int32_t requireSignedIn(int32_t userId) {
  const std::optional<host::LocalUser> user = host::findUser(userId);
  if (!user) {
    return kErrorUserNotFound;
  }
  return user->signedIn ? 0 : kErrorNotSignedIn;
}

}  // namespace

int32_t createRequest() {
  QEV_HOST_ENTER("online_manager::createRequest");
  return requests().create();
}

int32_t deleteRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("online_manager::deleteRequest");
  return requests().destroy(handle);
}

int32_t abortRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("online_manager::abortRequest");
  return requests().abort(handle);
}

int32_t checkAvailability(int32_t handle, int32_t userId) {
  QEV_HOST_RETURN_IF_FAILED(requests().enter("online_manager::checkAvailability", handle));
  return requireSignedIn(userId);
}

int32_t checkPremiumAccess(int32_t handle, const PremiumParameter* parameter,
                           PremiumResult* result) {
  QEV_HOST_RETURN_IF_FAILED(requests().enter("online_manager::checkPremiumAccess", handle));
  if (parameter == nullptr || parameter->size != sizeof(PremiumParameter) ||
      parameter->features != kPremiumFeatures || !host::isZero(parameter->reserved) ||
      result == nullptr) {
    return kErrorInvalidArgument;
  }
  QEV_HOST_RETURN_IF_FAILED(requireSignedIn(parameter->userId));
  result->hasAccess = host::lockState<Title>()->premiumUsers.contains(parameter->userId);
  return 0;
}

int32_t setTitleIdForDevelopment(const char* titleId, const TitleSecret* secret) {
  QEV_HOST_ENTER("online_manager::setTitleIdForDevelopment");
  if (titleId == nullptr || secret == nullptr) {
    return kErrorInvalidArgument;
  }
  host::lockState<Title>()->development = {titleId, std::to_array(secret->bytes)};
  return 0;
}

int32_t parseZulId(const char* text, online::PlayerId* playerId) {
  QEV_HOST_ENTER("online_manager::parseZulId");
  const std::optional<online::OnlineId> onlineId = host::decodeZulId(text);
  if (!onlineId || playerId == nullptr) {
    return kErrorInvalidArgument;
  }
  *playerId = {.onlineId = *onlineId, .reserved = {}};
  return 0;
}

}  // namespace qev::inline platform::online_manager

namespace qev::host {

void grantPremiumAccess(int32_t userId) {
  lockState<online_manager::Title>()->premiumUsers.insert(userId);
}

std::optional<DevelopmentTitle> developmentTitle() {
  return lockState<online_manager::Title>()->development;
}

}  // namespace qev::host
