#include "services/friends/cached_list.h"

namespace qev::toolkit::zul {
namespace {

int32_t copyPresence(auto& to, const auto& from) {
  to.onlineStatus = from.onlineStatus;
  to.platform = from.platform;
  return to.presenceInfos.assign(from.presenceInfos.data(), from.presenceInfos.size());
}

}  // namespace

int32_t copyEntry(CachedFriend& to, const Friend& from) {
  to.profile = from.profile;
  return copyPresence(to, from.presence);
}

int32_t copyEntry(Friend& to, const CachedFriend& from) {
  to.profile = from.profile;
  return copyPresence(to.presence, from);
}

int32_t copyEntry(UserIdentity& to, const UserIdentity& from) {
  to = from;
  return kOk;
}

}  // namespace qev::toolkit::zul
