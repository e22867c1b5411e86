// The Web API client (libQevZulWebApi): REST exchanges on behalf of a user, and push events.
//
//   context = initialize(httpContext, poolSize)
//   user = createUserContext(context, userId)
//   createRequest(user, ..., &request), sendRequest, readData until 0, deleteRequest
//
// Ids are positive, never 1 and never reused. Every call may come from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"

namespace qev::inline platform::web_api {

inline constexpr int32_t kErrorInvalidArgument = 0x80a40001;
inline constexpr int32_t kErrorInvalidId = 0x80a40002;
inline constexpr int32_t kErrorAborted = 0x80a40003;
inline constexpr int32_t kErrorNotSent = 0x80a40004;
inline constexpr int32_t kErrorAlreadySent = 0x80a40005;
inline constexpr int32_t kErrorHeaderNotFound = 0x80a40006;
// The server could not be reached or trusted, or the connection broke.
inline constexpr int32_t kErrorConnection = 0x80a40007;

// The result of a send that the server answered with an HTTP status outside 200..299.
constexpr int32_t serverError(int32_t httpStatus) {
  return static_cast<int32_t>(0x82000000U | (static_cast<uint32_t>(httpStatus) & 0xffffffU));
}

// Returns the library context's id.
QEV_EXPORT int32_t initialize(int32_t httpContextId, size_t poolSize);
QEV_EXPORT int32_t terminate(int32_t contextId);
QEV_EXPORT int32_t getPoolStats(int32_t contextId, online::PoolStats* stats);

// Returns the user context's id. Deleting it also unregisters its push-event callbacks.
QEV_EXPORT int32_t createUserContext(int32_t contextId, int32_t userId);
QEV_EXPORT int32_t deleteUserContext(int32_t userContextId);

// Turns the "zulId" text of a reply into the online id that it stands for.
QEV_EXPORT int32_t parseZulId(const char* text, online::OnlineId* onlineId);

// --- Exchanges ---

enum class Method : uint32_t { kGet = 0, kPost = 1, kPut = 2, kDelete = 3 };

struct ContentParameter {
  uint64_t contentLength;
  const char* contentType;
};

struct ResponseInformation {
  int32_t httpStatus;  // out
  char* errorBuffer;
  uint64_t errorBufferCapacity;
  uint64_t errorDataSize;  // out: bytes of an error reply stored, without a terminator
};

// `content` is null for a request without a body.
QEV_EXPORT int32_t createRequest(int32_t userContextId, const char* apiGroup, const char* path,
                                 Method method, const ContentParameter* content,
                                 int64_t* requestId);
QEV_EXPORT int32_t deleteRequest(int64_t requestId);
QEV_EXPORT int32_t addRequestHeader(int64_t requestId, const char* name, const char* value);

// Blocks until the server has answered. An error reply gives serverError(status), and its
// beginning is stored through `information`.
QEV_EXPORT int32_t sendRequest(int64_t requestId, const void* body, size_t bodySize,
                               ResponseInformation* information);

// Header names are matched without regard to case. The length excludes the terminator; a value
// that does not fit `capacity` is cut, and is always terminated.
QEV_EXPORT int32_t getResponseHeaderValueLength(int64_t requestId, const char* name,
                                                size_t* length);
QEV_EXPORT int32_t getResponseHeaderValue(int64_t requestId, const char* name, char* value,
                                          size_t capacity);

// Returns the number of bytes read, which may be less than is left, and 0 at the end of the reply.
QEV_EXPORT int32_t readData(int64_t requestId, void* buffer, size_t capacity);

// Makes the request's running and later sends and reads fail with kErrorAborted.
QEV_EXPORT int32_t abortRequest(int64_t requestId);

// --- Push events ---

struct ExtendedDataKey {
  char text[33];
};

struct PushFilterParameter {
  char dataType[65];
  const ExtendedDataKey* extendedDataKeys;
  uint64_t numExtendedDataKeys;
};
static_assert(sizeof(PushFilterParameter) == 88);

struct ExtendedData {
  ExtendedDataKey key;
  const char* data;  // not terminated
  uint64_t dataLength;
};
static_assert(sizeof(ExtendedData) == 56);

// Runs on a thread of the library. Addresses, online ids and `data` may be null, `data` is not
// terminated, and nothing outlives the call.
using PushEventCallback = void (*)(
    int32_t userContextId, int32_t callbackId, const char* serviceName, uint32_t serviceLabel,
    const online::AccountAddress* to, const online::OnlineId* toOnlineId,
    const online::AccountAddress* from, const online::OnlineId* fromOnlineId, const char* dataType,
    const char* data, size_t dataLength, const ExtendedData* extendedData, size_t numExtendedData,
    void* userArgument);

// Returns the id of a handle, which creating a filter needs.
QEV_EXPORT int32_t createHandle(int32_t contextId);
QEV_EXPORT int32_t deleteHandle(int32_t contextId, int32_t handleId);

// Returns the filter's id. `serviceName` may be null.
QEV_EXPORT int32_t createPushEventFilter(int32_t contextId, int32_t handleId,
                                         const char* serviceName, uint32_t serviceLabel,
                                         const PushFilterParameter* parameters,
                                         size_t numParameters);
QEV_EXPORT int32_t deletePushEventFilter(int32_t contextId, int32_t filterId);

// Returns the callback's id. Unregistering waits for a call that is running.
QEV_EXPORT int32_t registerPushEventCallback(int32_t userContextId, int32_t filterId,
                                             PushEventCallback callback, void* userArgument);
QEV_EXPORT int32_t unregisterPushEventCallback(int32_t userContextId, int32_t callbackId);

}  // namespace qev::inline platform::web_api
