// The in-game message half of the online-services manager.
#include <algorithm>

#include "local_users.h"
#include "qev/platform/online_manager.h"
#include "stand_in.h"

namespace qev::inline platform::online_manager {
namespace {

using Callback = host::CallbackSlot<InGameMessageCallback>;
using SentMessages = std::vector<host::SentInGameMessage>;

struct Instance {
  size_t poolSize = 0;
  Callback callback;
};

struct Messaging {
  host::HandleTable<Instance> instances{"online_manager::inGameMessageInstance"};
  host::HandleTable<int32_t> handles{"online_manager::inGameMessageHandle"};  // to instance ids
};

Messaging& messaging() { return host::immortal<Messaging>(); }

struct Delivery {
  host::Account from;
  host::Account to;
  InGameMessage message{};
};

bool isHandleOf(int32_t instanceId, int32_t handleId) {
  const std::shared_ptr<int32_t> owner = messaging().handles.find(handleId);
  return owner && *owner == instanceId;
}

void deliver(const Delivery& delivery) {
  const online::AccountAddress to = host::addressOf(delivery.to);
  const online::OnlineId toOnlineId = host::onlineIdOf(delivery.to);
  const online::AccountAddress from = host::addressOf(delivery.from);
  const online::OnlineId fromOnlineId = host::onlineIdOf(delivery.from);
  for (const auto& [id, instance] : messaging().instances.snapshot()) {
    instance->callback.call(id, &to, &toOnlineId, &from, &fromOnlineId, &delivery.message);
  }
}

// The account at an address as the recipient sees it: with the online id of its local user.
host::Account accountAt(const online::AccountAddress& address, const host::LocalUser& user) {
  return {address.accountId, user.account.onlineId, address.platform};
}

}  // namespace

int32_t pumpCallbacks() {
  QEV_HOST_ENTER_RELIABLE("online_manager::pumpCallbacks");
  std::ranges::for_each(host::takePumpedEvents<Delivery>(), deliver);
  return 0;
}

int32_t createInGameMessageInstance(size_t poolSize, uint32_t flags) {
  QEV_HOST_ENTER("online_manager::createInGameMessageInstance");
  if (poolSize == 0 || flags != 0) {
    return kErrorInvalidArgument;
  }
  auto instance = std::make_shared<Instance>();
  instance->poolSize = poolSize;
  return messaging().instances.add(std::move(instance));
}

int32_t deleteInGameMessageInstance(int32_t instanceId) {
  QEV_HOST_ENTER_RELIABLE("online_manager::deleteInGameMessageInstance");
  const std::shared_ptr<Instance> instance = messaging().instances.remove(instanceId);
  if (!instance) {
    return kErrorInvalidId;
  }
  instance->callback.clear();
  return 0;
}

int32_t getInGameMessagePoolStats(int32_t instanceId, online::PoolStats* stats) {
  QEV_HOST_ENTER("online_manager::getInGameMessagePoolStats");
  if (stats == nullptr) {
    return kErrorInvalidArgument;
  }
  const std::shared_ptr<Instance> instance = messaging().instances.find(instanceId);
  if (!instance) {
    return kErrorInvalidId;
  }
  *stats = {.poolSize = instance->poolSize, .maxInUseSize = 0, .currentInUseSize = 0};
  return 0;
}

int32_t createInGameMessageHandle(int32_t instanceId) {
  QEV_HOST_ENTER("online_manager::createInGameMessageHandle");
  if (!messaging().instances.find(instanceId)) {
    return kErrorInvalidId;
  }
  return messaging().handles.add(std::make_shared<int32_t>(instanceId));
}

int32_t deleteInGameMessageHandle(int32_t instanceId, int32_t handleId) {
  QEV_HOST_ENTER_RELIABLE("online_manager::deleteInGameMessageHandle");
  if (!isHandleOf(instanceId, handleId)) {
    return kErrorInvalidId;
  }
  messaging().handles.remove(handleId);
  return 0;
}

int32_t registerInGameMessageCallback(int32_t instanceId, int32_t handleId, const void* reserved,
                                      InGameMessageCallback callback, void* userArgument) {
  QEV_HOST_ENTER("online_manager::registerInGameMessageCallback");
  if (reserved != nullptr || callback == nullptr) {
    return kErrorInvalidArgument;
  }
  const std::shared_ptr<Instance> instance = messaging().instances.find(instanceId);
  if (!instance || !isHandleOf(instanceId, handleId)) {
    return kErrorInvalidId;
  }
  return instance->callback.set(callback, userArgument) ? 0 : kErrorAlreadyRegistered;
}

int32_t sendInGameMessage(int32_t instanceId, const online::AccountAddress* to,
                          const online::AccountAddress* from, const InGameMessage* message) {
  QEV_HOST_ENTER("online_manager::sendInGameMessage");
  if (to == nullptr || from == nullptr || message == nullptr ||
      message->dataSize > kMaxInGameMessageSize) {
    return kErrorInvalidArgument;
  }
  if (!messaging().instances.find(instanceId)) {
    return kErrorInvalidId;
  }
  const std::optional<host::LocalUser> sender = host::findUserByAccountId(from->accountId);
  if (!sender) {
    return kErrorUserNotFound;
  }
  const std::vector<uint8_t> data(message->data, message->data + message->dataSize);
  host::lockState<SentMessages>()->push_back({*to, *from, data});
  if (const auto recipient = host::findUserByAccountId(to->accountId)) {
    host::receiveInGameMessage(accountAt(*from, *sender), accountAt(*to, *recipient), data);
  }
  return 0;
}

}  // namespace qev::inline platform::online_manager

namespace qev::host {

void receiveInGameMessage(const Account& from, const Account& to, std::span<const uint8_t> data) {
  online_manager::Delivery delivery{from, to};
  delivery.message.dataSize = std::min(data.size(), online_manager::kMaxInGameMessageSize);
  std::copy_n(data.begin(), delivery.message.dataSize, delivery.message.data);
  postToPump(std::move(delivery));
}

std::vector<SentInGameMessage> takeSentInGameMessages() {
  return std::exchange(*lockState<online_manager::SentMessages>(), {});
}

}  // namespace qev::host
