// What a service is to the core.
//
//   class PresenceService : public ServiceBase {
//    public:
//     static constexpr ServiceType kServiceType = ServiceType::kPresence;
//
//     int32_t processRequest(RequestMessage* message) override {
//       return dispatch(*this, *message, setPresence, getPresence, deletePresence);
//     }
//
//     static int32_t abort(int64_t handle, RequestType type);
//   };
//
// Everything but the abort hook runs on the main thread, so a service's state needs no lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/memory_manager.h"
#include "core/request_message.h"
#include "core/result.h"
#include "qev/platform/sysmodule.h"

namespace qev::toolkit::zul {

class ServiceBase {
 public:
  ServiceBase() = default;
  ServiceBase(const ServiceBase&) = delete;
  ServiceBase& operator=(const ServiceBase&) = delete;

  // Called once, after construction. A service stays registered even when this fails.
  virtual int32_t initialize() { return kOk; }

  // The result becomes the response's return code.
  virtual int32_t processRequest(RequestMessage* message) = 0;

  // Releases what initialize and the requests have acquired.
  virtual int32_t terminate() { return kOk; }

  // The user has signed out, or logged out of the console.
  virtual int32_t onUserRemoved(int32_t /*userId*/, bool /*loggedOut*/) { return kOk; }

  virtual ~ServiceBase() = default;

  // Services live in the library pool; `new` gives null when that is exhausted.
  static void* operator new(size_t size) noexcept { return MemoryManager::allocate(size); }
  static void operator delete(void* block) { MemoryManager::deallocate(block); }
};

// A service that keeps a system module loaded while it exists.
class ModuleService : public ServiceBase {
 public:
  int32_t initialize() override;
  int32_t terminate() override;

 protected:
  explicit ModuleService(sysmodule::ModuleId moduleId) : moduleId_(moduleId) {}

 private:
  sysmodule::ModuleId moduleId_;
  bool loaded_ = false;
};

// Stands in for the service types that have no service of their own.
class CoreService final : public ServiceBase {
 public:
  int32_t processRequest(RequestMessage*) override { return kOk; }
};

namespace dispatch_detail {

template <class Handler>
struct Parameters;

template <class R, class Out>
struct Parameters<int32_t (*)(const R&, Out&, RequestMessage&)> {
  using RequestClass = R;
  using Output = Out;
};

template <class Service, class R, class Out>
struct Parameters<int32_t (Service::*)(const R&, Out&, RequestMessage&)>
    : Parameters<int32_t (*)(const R&, Out&, RequestMessage&)> {};

template <class Out>
Out& outputOf(RequestMessage& message) {
  if constexpr (std::is_base_of_v<ResponseBase, Out>) {
    return *static_cast<Out*>(message.response);
  } else {
    Response<Out>& response = message.responseAs<Out>();
    response.reset();
    return *response.getForWorker();
  }
}

template <class Service, class Handler>
bool runIfItsOwn(Service& service, RequestMessage& message, Handler handler, int32_t& result) {
  using R = typename Parameters<Handler>::RequestClass;
  static_assert(R::kServiceType == Service::kServiceType);
  if (message.request->getFunctionType() != R::kRequestType) {
    return false;
  }
  auto& output = outputOf<typename Parameters<Handler>::Output>(message);
  if constexpr (std::is_member_function_pointer_v<Handler>) {
    result = (service.*handler)(message.requestAs<R>(), output, message);
  } else {
    result = handler(message.requestAs<R>(), output, message);
  }
  return true;
}

}  // namespace dispatch_detail

// Runs the handler that takes the message's request class; INCORRECT_ARGUMENTS when none does. A
// handler is a function or a member of the service, of one of two forms. For the first the response
// is reset beforehand; the second gets it as it is.
//
//   int32_t handler(const SomeRequest&, SomePayload&, RequestMessage&);
//   int32_t handler(const SomeRequest&, Response<SomePayload>&, RequestMessage&);
template <class Service, class... Handlers>
int32_t dispatch(Service& service, RequestMessage& message, Handlers... handlers) {
  int32_t result = QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS;
  if (message.request->getServiceType() == Service::kServiceType) {
    static_cast<void>((dispatch_detail::runIfItsOwn(service, message, handlers, result) || ...));
  }
  return result;
}

}  // namespace qev::toolkit::zul
