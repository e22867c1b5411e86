// The online-services toolkit: start-up, termination and what acts on all services.
//
//   InitParams params;
//   params.callbackInfo.callback = onEvent;
//   params.allocator = {std::malloc, std::free};
//   Core::initialize(params);
//   ... the services' entry functions (request.h, response.h, callback.h) ...
//   Core::terminate();
//
// Error names in the toolkit's headers leave out the prefix QEV_TOOLKIT_ZUL_V2_ERROR_.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"
#include "qev/toolkit/callback.h"
#include "qev/toolkit/errors.h"
#include "qev/toolkit/init_params.h"
#include "qev/toolkit/notifications.h"
#include "qev/toolkit/request.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// The size, peak use and present use of each pool.
struct MemoryPoolStats {
  online::PoolStats http{};
  online::PoolStats ssl{};
  online::PoolStats webApi{};
  online::PoolStats net{};
  online::PoolStats library{};
  online::PoolStats json{};
  online::PoolStats matching{};  // these two only while the matching library is loaded
  online::PoolStats matchingSecondary{};
  online::PoolStats inGameMessages{};  // only once in-game messages are up
};

struct TextBuffer {
  char text[256] = {};
  uint64_t length = 0;  // without the terminator
};

// initialize and terminate must not overlap with any other call. The rest may come from any
// thread, and gives NOT_INITIALIZED outside those two unless noted.
class Core {
 public:
  struct TerminateServiceRequest : Request<RequestType::kCoreTerminateService> {
    ServiceType targetServiceType = ServiceType::kInvalid;  // neither kCore nor kNotification
  };

  Core() = delete;

  // Creates the pools and starts the three threads. A failure leaves nothing behind:
  // ALREADY_INITIALIZED, MEM_POOLS_INCORRECT, EXT_ALLOCATOR_INCORRECT, INCORRECT_ARGUMENTS (request
  // defaults, callback, thread parameters), FAILED_TO_ALLOCATE or a system library's code.
  QEV_EXPORT static int32_t initialize(const InitParams& params);

  // Waits for the running request, then releases everything, whatever it returns. Requests that
  // are still queued never complete and their responses stay locked, so finish or abort them first.
  QEV_EXPORT static int32_t terminate();

  // At most 8, counting the first (MAX_NUM_CALLBACKS_REACHED). A function may appear repeatedly.
  QEV_EXPORT static int32_t registerCallback(const CallbackInfo& info);

  // Removes the first registration of the function, whatever its `userData`
  // (CALLBACK_NOT_REGISTERED). It is not running and will not run again when this returns.
  QEV_EXPORT static int32_t unregisterCallback(const CallbackInfo& info);

  // Asks for an asynchronous request to end early, which happens within about 33 ms. A request
  // that is still queued never runs: its response is unlocked with its old contents, and the
  // callbacks get kNotificationAborted with its id. A running request completes as usual, with the
  // code of the cancelled operation. An unknown id is ignored. INCORRECT_ARGUMENTS for an id below
  // 1, TOO_MANY_REQUESTS while 128 aborts are waiting.
  QEV_EXPORT static int32_t abortRequest(int32_t requestId);

  QEV_EXPORT static int32_t getMemoryPoolStats(MemoryPoolStats* stats);

  // These three also work while the toolkit is not initialised. A type without a name gives
  // INCORRECT_ARGUMENTS and an empty text; every code has a text.
  QEV_EXPORT static int32_t getRequestTypeName(RequestType type, TextBuffer* out);
  QEV_EXPORT static int32_t getServiceTypeName(ServiceType type, TextBuffer* out);
  QEV_EXPORT static int32_t getErrorText(int32_t code, TextBuffer* out);
};

// Discards a service's state and unloads its system module; its next request starts it afresh.
// Completes with the result of that termination, or 0 when the service was not running.
QEV_EXPORT int32_t coreTerminateService(const Core::TerminateServiceRequest& request,
                                        Response<Empty>* response);

}  // namespace qev::toolkit::zul
