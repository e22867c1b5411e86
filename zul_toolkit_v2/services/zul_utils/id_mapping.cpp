// The way between account ids and online ids.
#include <charconv>
#include <string_view>

#include "qev/platform/online_manager.h"
#include "services/common/web_call.h"
#include "services/zul_utils/zul_utils_service.h"

namespace qev::toolkit::zul {
namespace {

using RecycledState = ZulUtilsIdMapping::RecycledState;

constexpr std::string_view kIdentityMapperGroup = "sdk:identityMapper";

// The server wants the colons of a time as they are.
void appendKeepingColons(PathBuilder& path, std::string_view text) {
  for (size_t colon = text.find(':'); colon != std::string_view::npos; colon = text.find(':')) {
    path.append("%s:", text.substr(0, colon));
    text.remove_prefix(colon + 1);
  }
  path.append("%s", text);
}

// A time in whole seconds that ends in a zone letter gets a fraction and a numeric zone instead.
void appendMoment(PathBuilder& path, std::string_view moment) {
  const bool hasFraction = moment.find('.') != std::string_view::npos;
  const bool endsInDigit = moment.back() >= '0' && moment.back() <= '9';
  if (hasFraction || endsInDigit) {
    appendKeepingColons(path, moment);
  } else {
    appendKeepingColons(path, moment.substr(0, moment.size() - 1));
    path.append("%s", ".000+0000");
  }
}

// 0 when the text starts with no digit, and the largest number when it has too many.
uint64_t leadingNumberOf(std::string_view text) {
  uint64_t number = 0;
  const std::errc error = std::from_chars(text.data(), text.data() + text.size(), number).ec;
  return error == std::errc::result_out_of_range ? UINT64_MAX : number;
}

int32_t readMapping(ZulUtilsIdMapping& mapping, const Json::Value& reply, const WebCall& call) {
  online::PlayerId zulId = {};
  RETURN_IF_FAILED(online_manager::parseZulId(reply["zulId"].getString().c_str(), &zulId));
  mapping.zulId = zulId;
  readIdentity(mapping.user, reply);
  mapping.maxAge = leadingNumberOf(call.cacheMaxAge());
  return kOk;
}

RecycledState recycledStateOf(const Json::Value& isRecycled) {
  if (!isPresent(isRecycled)) {
    return RecycledState::kUnknown;
  }
  return isRecycled.getBoolean() ? RecycledState::kRecycled : RecycledState::kNotRecycled;
}

}  // namespace

int32_t ZulUtilsService::getAccountIdByOnlineId(
    const ZulUtilsGetAccountIdByOnlineIdRequest& request, ZulUtilsIdMapping& payload,
    RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kIdentityMapperGroup);
  call.path().append("/v2/accounts/map/onlineId2accountId/%s", request.onlineId);
  if (const std::string_view asOf = textOf(request.asOf); !asOf.empty()) {
    call.path().append("?asOf=");
    appendMoment(call.path(), asOf);
  }
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    RETURN_IF_FAILED(readMapping(payload, reply, call));
    payload.isCurrent = reply["isCurrent"].getBoolean();
    payload.recycledState = recycledStateOf(reply["isRecycled"]);
    return kOk;
  });
}

int32_t ZulUtilsService::getOnlineIdByAccountId(
    const ZulUtilsGetOnlineIdByAccountIdRequest& request, ZulUtilsIdMapping& payload,
    RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kIdentityMapperGroup);
  call.path().append("/v2/accounts/map/accountId2onlineId/%lu", request.accountId);
  return call.sendAndRead(
      message, [&](const Json::Value& reply) { return readMapping(payload, reply, call); });
}

}  // namespace qev::toolkit::zul
