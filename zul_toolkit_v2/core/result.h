// Results inside the toolkit: negative for an error, 0 or more for success.
#pragma once

#include <cstdint>

#include "qev/common/return_if_failed.h"

#include "qev/toolkit/errors.h"

namespace qev::toolkit::zul {

// Codes without a public name, which share one error text.
inline constexpr int32_t kFirstInternalError = 0x8055b400;
inline constexpr int32_t kLastInternalError = 0x8055b4ff;

inline constexpr int32_t kErrorMemoryAlreadyInitialized = 0x8055b400;
inline constexpr int32_t kErrorMspaceNotCreated = 0x8055b401;
inline constexpr int32_t kErrorThreadAlreadyStarted = 0x8055b403;
inline constexpr int32_t kErrorThreadNotRunning = 0x8055b404;
inline constexpr int32_t kErrorNotMainThread = 0x8055b405;
inline constexpr int32_t kErrorBadPriority = 0x8055b406;
inline constexpr int32_t kErrorNoFreeUserSlot = 0x8055b407;
inline constexpr int32_t kErrorWebApiNotInitialized = 0x8055b408;
inline constexpr int32_t kErrorNetworkNotConnected = 0x8055b40a;

// kOk when the condition holds, else the error.
constexpr int32_t require(bool condition,
                          int32_t error = QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS) {
  return condition ? kOk : error;
}

// kOk when the block was allocated, else FAILED_TO_ALLOCATE.
template <class Pointer>
constexpr int32_t requireAllocated(const Pointer& block) {
  return require(block != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE);
}

}  // namespace qev::toolkit::zul
