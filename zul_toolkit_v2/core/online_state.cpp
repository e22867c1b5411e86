#include "core/online_state.h"

#include "core/result.h"
#include "core/text.h"
#include "qev/platform/net_ctl.h"
#include "qev/platform/online_manager.h"

namespace qev::toolkit::zul {

int32_t requireNetwork() {
  net_ctl::State state = net_ctl::State::kDisconnected;
  RETURN_IF_FAILED(net_ctl::getState(&state));
  return require(state == net_ctl::State::kConnected, kErrorNetworkNotConnected);
}

int32_t localUserOf(uint64_t accountId) {
  int32_t userId = kNoUser;
  return online_manager::getUserIdByAccountId(accountId, &userId) < 0 ? kNoUser : userId;
}

UserIdentity identityOf(uint64_t accountId, const online::OnlineId& onlineId) {
  UserIdentity identity;
  identity.accountId = accountId;
  copyText(identity.onlineId, textOf(onlineId.text));
  return identity;
}

online::Device deviceOf(const online::AccountAddress* address) {
  const bool known = address != nullptr && address->platform <= online::Device::kLum4;
  return known ? address->platform : online::Device::kNone;
}

}  // namespace qev::toolkit::zul
