#include <algorithm>
#include <span>

#include "qev/host/web_server.h"
#include "web_contexts.h"

namespace qev::host {
namespace {

struct PushCallback {
  int32_t userContextId = 0;
  int32_t userId = 0;
  std::shared_ptr<const PushFilter> filter;
  CallbackSlot<web_api::PushEventCallback> slot;
};

struct Push {
  HandleTable<int32_t> handles{"web_api::handle"};  // each holds its context's id
  HandleTable<PushFilter> filters{"web_api::pushEventFilter"};
  HandleTable<PushCallback> callbacks{"web_api::pushEventCallback"};
};

Push& push() { return immortal<Push>(); }

bool isHandleOf(int32_t contextId, int32_t handleId) {
  const std::shared_ptr<int32_t> owner = push().handles.find(handleId);
  return owner && *owner == contextId;
}

// One end of an event, as the callback gets it.
class Peer {
 public:
  explicit Peer(const std::optional<Account>& account)
      : present_(account.has_value()),
        address_(addressOf(account.value_or(Account()))),
        onlineId_(onlineIdOf(account.value_or(Account()))) {}

  const online::AccountAddress* address() const { return present_ ? &address_ : nullptr; }
  const online::OnlineId* onlineId() const { return present_ ? &onlineId_ : nullptr; }

 private:
  bool present_;
  online::AccountAddress address_;
  online::OnlineId onlineId_;
};

// Copies of exactly a text's length, so that the address sanitizer catches a read beyond it.
class UnterminatedTexts {
 public:
  const char* add(const std::string& text) {
    char* const copy = copies_.emplace_back(new char[text.size()]).get();
    std::ranges::copy(text, copy);
    return copy;
  }

 private:
  std::vector<std::unique_ptr<char[]>> copies_;
};

bool deliver(const PushEvent& event, int32_t callbackId, PushCallback& callback) {
  const PushFilter& filter = *callback.filter;
  if (!filter.extendedKeysByDataType.contains(event.dataType)) {
    return false;
  }
  UnterminatedTexts texts;
  std::vector<web_api::ExtendedData> records;
  for (const auto& [key, data] : event.extendedData) {
    web_api::ExtendedData& record = records.emplace_back();
    key.copy(record.key.text, sizeof(record.key.text) - 1);
    record.data = texts.add(data);
    record.dataLength = data.size();
  }
  const Peer to(event.to);
  const Peer from(event.from);
  return callback.slot.call(callback.userContextId, callbackId, filter.serviceName.c_str(),
                            filter.serviceLabel, to.address(), to.onlineId(), from.address(),
                            from.onlineId(), event.dataType.c_str(),
                            event.data ? texts.add(*event.data) : nullptr,
                            event.data ? event.data->size() : 0, records.data(), records.size());
}

}  // namespace

void endPushCallbacksOf(int32_t userContextId) {
  for (const auto& [id, callback] : push().callbacks.snapshot()) {
    if (callback->userContextId == userContextId) {
      push().callbacks.remove(id);
      callback->slot.clear();
    }
  }
}

size_t sendPushEvent(int32_t userId, const PushEvent& event) {
  size_t delivered = 0;
  runOnAnotherThread([&] {
    for (const auto& [id, callback] : push().callbacks.snapshot()) {
      if (callback->userId == userId && deliver(event, id, *callback)) {
        ++delivered;
      }
    }
  });
  return delivered;
}

std::vector<PushFilter> pushFilters() {
  std::vector<PushFilter> filters;
  for (const auto& [id, filter] : push().filters.snapshot()) {
    filters.push_back(*filter);
  }
  return filters;
}

}  // namespace qev::host

namespace qev::inline platform::web_api {

using host::push;

int32_t createHandle(int32_t contextId) {
  QEV_HOST_ENTER("web_api::createHandle");
  if (!host::webContexts().libraries.contains(contextId)) {
    return kErrorInvalidId;
  }
  return push().handles.add(std::make_shared<int32_t>(contextId));
}

int32_t deleteHandle(int32_t contextId, int32_t handleId) {
  QEV_HOST_ENTER_RELIABLE("web_api::deleteHandle");
  return host::isHandleOf(contextId, handleId) && push().handles.remove(handleId) ? 0
                                                                                  : kErrorInvalidId;
}

int32_t createPushEventFilter(int32_t contextId, int32_t handleId, const char* serviceName,
                              uint32_t serviceLabel, const PushFilterParameter* parameters,
                              size_t numParameters) {
  QEV_HOST_ENTER("web_api::createPushEventFilter");
  if (parameters == nullptr || numParameters == 0) {
    return kErrorInvalidArgument;
  }
  if (!host::isHandleOf(contextId, handleId)) {
    return kErrorInvalidId;
  }
  auto filter = std::make_shared<host::PushFilter>();
  filter->serviceName = serviceName == nullptr ? "" : serviceName;
  filter->serviceLabel = serviceLabel;
  for (const PushFilterParameter& parameter : std::span(parameters, numParameters)) {
    std::vector<std::string>& keys = filter->extendedKeysByDataType[parameter.dataType];
    for (const auto& key : std::span(parameter.extendedDataKeys, parameter.numExtendedDataKeys)) {
      keys.emplace_back(key.text);
    }
  }
  return push().filters.add(std::move(filter));
}

int32_t deletePushEventFilter(int32_t contextId, int32_t filterId) {
  QEV_HOST_ENTER_RELIABLE("web_api::deletePushEventFilter");
  if (!host::webContexts().libraries.contains(contextId)) {
    return kErrorInvalidId;
  }
  return push().filters.remove(filterId) ? 0 : kErrorInvalidId;
}

int32_t registerPushEventCallback(int32_t userContextId, int32_t filterId,
                                  PushEventCallback callback, void* userArgument) {
  QEV_HOST_ENTER("web_api::registerPushEventCallback");
  if (callback == nullptr) {
    return kErrorInvalidArgument;
  }
  const auto user = host::webContexts().users.find(userContextId);
  const auto filter = push().filters.find(filterId);
  if (!user || !filter) {
    return kErrorInvalidId;
  }
  auto registration = std::make_shared<host::PushCallback>();
  registration->userContextId = userContextId;
  registration->userId = user->userId;
  registration->filter = filter;
  registration->slot.set(callback, userArgument);
  return push().callbacks.add(std::move(registration));
}

int32_t unregisterPushEventCallback(int32_t userContextId, int32_t callbackId) {
  QEV_HOST_ENTER_RELIABLE("web_api::unregisterPushEventCallback");
  const auto registration = push().callbacks.find(callbackId);
  if (!registration || registration->userContextId != userContextId) {
    return kErrorInvalidId;
  }
  push().callbacks.remove(callbackId);
  registration->slot.clear();
  return 0;
}

}  // namespace qev::inline platform::web_api
