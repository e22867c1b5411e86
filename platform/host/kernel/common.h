// Small things that the kernel's stand-ins share.

#pragma once

#include <cerrno>
#include <cstdio>

#include "qev/platform/kernel.h"

#if defined(__has_feature)
// Wrapped because a compiler without __has_feature could not parse a direct use of it within the
// #if lines below.
#define QEV_HOST_HAS_FEATURE(feature) __has_feature(feature)
#else
#define QEV_HOST_HAS_FEATURE(feature) 0
#endif

#if defined(__SANITIZE_ADDRESS__) || QEV_HOST_HAS_FEATURE(address_sanitizer)
#define QEV_HOST_ADDRESS_SANITIZER 1
#else
#define QEV_HOST_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__) || QEV_HOST_HAS_FEATURE(thread_sanitizer)
#define QEV_HOST_THREAD_SANITIZER 1
#else
#define QEV_HOST_THREAD_SANITIZER 0
#endif

namespace qev::host {

// The kernel's code for a POSIX error number; 0 stays 0.
constexpr int32_t kernelCode(int errorNumber) {
  // Without the special case, success would come out as kErrorBase itself, a failure code.
  return errorNumber == 0 ? 0 : kernel::kErrorBase + errorNumber;
}
static_assert(kernelCode(ENOENT) == kernel::kErrorNotFound);
static_assert(kernelCode(EBUSY) == kernel::kErrorBusy);

inline void copyName(char (&destination)[kernel::kNameCapacity], const char* name) {
  // Cuts a long name to kNameCapacity - 1 characters and always terminates it; null becomes an
  // empty name.
  std::snprintf(destination, sizeof(destination), "%s", name != nullptr ? name : "");
}

}  // namespace qev::host
