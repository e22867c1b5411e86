#include "services/presence/presence_service.h"

#include <span>
#include <string_view>

#include "core/notification_manager.h"
#include "core/online_state.h"
#include "qev/platform/online_manager.h"
#include "qev/platform/web_api.h"
#include "services/common/user_reader.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {
namespace {

bool hasGameStatus(const PresenceSetPresenceRequest& request) {
  return request.gameStatus[0] != '\0';
}

std::string_view resourceFor(const PresenceSetPresenceRequest& request) {
  if (request.gameDataSize == 0) {
    return "gameStatus";
  }
  return hasGameStatus(request) ? "inGamePresence" : "gameData";
}

void writePresence(BodyWriter& body, const PresenceSetPresenceRequest& request) {
  body.append("{");
  if (hasGameStatus(request)) {
    body.append(R"("gameStatus":"%s")", request.gameStatus);
  }
  if (request.gameDataSize != 0) {
    body.append(R"(%s"gameData":")", hasGameStatus(request) ? "," : "");
    body.appendBase64({request.gameData, request.gameDataSize});
    body.append("\"");
  }
  if (request.numLocalizedGameStatuses != 0) {
    body.append(R"(,"localizedGameStatus" : [)");
    body.appendList(std::span(request.localizedGameStatuses, request.numLocalizedGameStatuses),
                    [&](const LocalizedGameStatus& status) {
                      body.append(R"({"zulLanguage":"%s","gameStatus":"%s"})", status.language,
                                  status.gameStatus);
                    });
    body.append("]");
  }
  body.append("}");
}

int32_t deleteResource(uint64_t accountId, std::string_view resource, RequestMessage& message) {
  WebCall call(HttpMethod::kDelete, kUserProfileGroup);
  call.path().append("/v1/users/%lu/presence/%s", accountId, resource);
  return call.send(message);
}

}  // namespace

int32_t PresenceService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, setPresence, getPresence, deletePresence);
}

int32_t PresenceService::abort(int64_t handle, RequestType) { return abortWebCall(handle); }

int32_t PresenceService::setPresence(const PresenceSetPresenceRequest& request, Empty&,
                                     RequestMessage& message) {
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));

  WebCall call(HttpMethod::kPut, kUserProfileGroup);
  call.path().append("/v1/users/%lu/presence/%s?notificationWithData=%s", accountId,
                     resourceFor(request),
                     NotificationManager::getInstance().getOptions().inGamePresenceEvents);
  BodyWriter body;
  writePresence(body, request);
  call.setBody(ContentType::kJson, body);
  return call.send(message);
}

int32_t PresenceService::getPresence(const PresenceGetPresenceRequest& request, Presence& payload,
                                     RequestMessage& message) {
  WebCall call(HttpMethod::kGet, kUserProfileGroup);
  call.path().append("/v1/users/%lu/presence?type=%s&presenceDetail=true", request.targetAccountId,
                     request.inContext ? "incontext" : "platform");
  return call.sendAndRead(message, [&](const Json::Value& reply) {
    online::OnlineId onlineId{};
    RETURN_IF_FAILED(web_api::parseZulId(reply["zulId"].getString().c_str(), &onlineId));
    payload.user = identityOf(request.targetAccountId, onlineId);
    return readPresence(payload, reply["presence"],
                        request.inContext ? "incontextInfoList" : "platformInfoList",
                        UnknownTexts::kBySortOrder);
  });
}

int32_t PresenceService::deletePresence(const PresenceDeletePresenceRequest& request, Empty&,
                                        RequestMessage& message) {
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &accountId));

  int32_t result = kOk;
  if (request.deleteGameData) {
    result = deleteResource(accountId, "gameData", message);
  }
  if (request.deleteGameStatus && result >= 0) {
    result = deleteResource(accountId, "gameStatus", message);
  }
  return result;
}

}  // namespace qev::toolkit::zul
