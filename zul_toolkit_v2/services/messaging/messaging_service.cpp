#include "services/messaging/messaging_service.h"

#include <algorithm>

#include "core/notification_manager.h"
#include "core/online_state.h"
#include "qev/platform/online_manager.h"
#include "qev/toolkit/messaging.h"

namespace qev::toolkit::zul {
namespace {

static_assert(NewInGameMessage::kMaxDataSize == online_manager::kMaxInGameMessageSize);

int32_t sendInGameMessage(const MessagingSendInGameMessageRequest& request, Empty&,
                          RequestMessage&) {
  online::AccountAddress sender = {.accountId = 0, .platform = online::Device::kLum4};
  RETURN_IF_FAILED(online_manager::getAccountId(request.userId, &sender.accountId));

  online::AccountAddress recipient = {request.recipientAccountId, request.recipientPlatform};
  recipient.platform = deviceOf(&recipient);

  online_manager::InGameMessage block = {.data = {}, .dataSize = request.dataSize};
  std::ranges::copy(request.data, block.data);

  // The instance comes only with the network. Until then its id is 0, which the manager refuses.
  const int32_t instanceId = NotificationManager::getInstance().getInGameMessageInstanceId();
  return online_manager::sendInGameMessage(instanceId, &recipient, &sender, &block);
}

}  // namespace

int32_t MessagingService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, sendInGameMessage);
}

}  // namespace qev::toolkit::zul
