// The authorisation library (libQevZulAuth): codes and tokens by which a game's own server learns
// who a user is.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::auth {

inline constexpr sysmodule::ModuleId kModuleId = 157;

inline constexpr int32_t kErrorInvalidArgument = 0x80b10001;
inline constexpr int32_t kErrorInvalidId = 0x80b10002;
inline constexpr int32_t kErrorAborted = 0x80b10003;
inline constexpr int32_t kErrorNotSignedIn = 0x80b10004;
inline constexpr int32_t kErrorClientRefused = 0x80b10005;  // an unknown id or a wrong secret

// Without the terminator.
inline constexpr size_t kMaxCodeLength = 128;
inline constexpr size_t kMaxIdTokenLength = 4096;

struct CodeParameter {
  uint64_t size;  // of the record
  int32_t userId;
  const char* clientId;
  const char* scope;
};
static_assert(sizeof(CodeParameter) == 32);

struct IdTokenParameter {
  uint64_t size;  // of the record
  int32_t userId;
  const char* clientId;
  const char* clientSecret;
  const char* scope;
};
static_assert(sizeof(IdTokenParameter) == 40);

// Returns a positive handle. An abort, from any thread, ends its running or next call.
QEV_EXPORT int32_t createRequest();
QEV_EXPORT int32_t deleteRequest(int32_t handle);
QEV_EXPORT int32_t abortRequest(int32_t handle);

// Each buffer has room for the longest text and its terminator.
QEV_EXPORT int32_t getAuthorizationCode(int32_t handle, const CodeParameter* parameter, char* code,
                                        int32_t* issuerId);
QEV_EXPORT int32_t getIdToken(int32_t handle, const IdTokenParameter* parameter, char* idToken);

}  // namespace qev::inline platform::auth
