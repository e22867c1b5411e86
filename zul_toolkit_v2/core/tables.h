// The two tables through which services join the core, which knows none of them by name. The
// library's tables are in services/; the core's tests link tables of their own.
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <type_traits>
#include <utility>

#include "core/main.h"
#include "core/request_message.h"
#include "core/service.h"

namespace qev::toolkit::zul {

// --- By service type ---

struct ServiceTraits {
  ServiceType type;
  ServiceBase* (*create)();  // null when the library pool is exhausted

  // Cancels the platform operation behind a running request. It runs on the abort thread, so it
  // touches nothing but the platform, and the handle may be 0 or already deleted.
  int32_t (*abort)(int64_t handle, RequestType type);
};

template <class Service>
ServiceBase* newService() {
  return new Service();
}

template <class Service>
constexpr ServiceTraits serviceRow() {
  return {Service::kServiceType, newService<Service>, Service::abort};
}

std::span<const ServiceTraits> serviceTable();

// A type without a row gets a CoreService and no abort hook.
const ServiceTraits& findServiceTraits(ServiceType type);

// --- By request type ---
//
// Only notifications need a row: the copy of any other request is freed without knowing its class
// (request_copy.h), and its response is the game's.

struct NotificationTraits {
  // Brings the toolkit's state up to date, on the main thread. A negative result drops the
  // notification. It may put another notification, or null, in the place of the message's request,
  // and then has to delete the old one.
  using Step = int32_t (*)(RequestMessage& message);

  RequestType type;
  Step beforeDelivery;  // may be null
  void (*deliver)(RequestMessage& message);
  void (*destroyRecords)(RequestBase* records, uint32_t count);

  // For copies of a CallbackEvent; the clone is a block of the GameHeap, or null.
  ResponseBase* (*cloneResponse)(const ResponseBase& response);
  void (*deleteResponse)(ResponseBase* response);
};

// The operations of a notification whose record is an `N`. A record that is only a header is
// delivered with an Empty payload.
template <class N, auto kUserField>
struct NotificationOperations {
  static constexpr bool kIsPayload = std::is_base_of_v<ResponseData, N>;
  using Delivered = Response<std::conditional_t<kIsPayload, N, Empty>>;

  static void deliver(RequestMessage& message) {
    Delivered response;
    int32_t userId = kNoUser;
    if constexpr (kIsPayload) {
      N& record = message.requestAs<N>();
      if constexpr (kUserField != nullptr) {
        userId = record.*kUserField;
      }
      *response.get() = std::move(record);
    }
    Main::getInstance().deliverNotification(message, response, userId);
  }

  static void destroyRecords(RequestBase* records, uint32_t count) {
    while (count > 0) {
      static_cast<N*>(records)[--count].~N();
    }
  }

  static ResponseBase* cloneResponse(const ResponseBase& response) {
    void* block = GameHeap::allocate(sizeof(Delivered));
    Delivered* clone = block != nullptr ? ::new (block) Delivered() : nullptr;
    if (clone != nullptr && clone->copyFrom(static_cast<const Delivered&>(response)) < 0) {
      deleteResponse(std::exchange(clone, nullptr));
    }
    return clone;
  }

  static void deleteResponse(ResponseBase* response) {
    auto* delivered = static_cast<Delivered*>(response);
    delivered->~Delivered();
    GameHeap::deallocate(delivered, sizeof(Delivered));
  }
};

// `kUserField` is the member of `N` that names the event's user; without one, the header does.
template <class N, auto kUserField = nullptr>
constexpr NotificationTraits notificationRow(NotificationTraits::Step beforeDelivery = nullptr) {
  using Operations = NotificationOperations<N, kUserField>;
  return {N::kRequestType,           beforeDelivery,
          Operations::deliver,       Operations::destroyRecords,
          Operations::cloneResponse, Operations::deleteResponse};
}

// The services' notifications. The core has the rows of its own.
std::span<const NotificationTraits> notificationTable();

// Null for a type that is no notification.
const NotificationTraits* findNotificationTraits(RequestType type);

}  // namespace qev::toolkit::zul
