// The online utility library (libQevZulUtility): the bandwidth test and the word filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::online_utility {

inline constexpr sysmodule::ModuleId kModuleId = 25;

inline constexpr int32_t kErrorInvalidArgument = 0x80b20001;
inline constexpr int32_t kErrorInvalidId = 0x80b20002;
inline constexpr int32_t kErrorAborted = 0x80b20003;
inline constexpr int32_t kErrorUserNotFound = 0x80b20004;
inline constexpr int32_t kErrorNotFinished = 0x80b20005;

// --- Bandwidth test ---

struct BandwidthTestParameter {
  uint64_t size;  // of the record
  uint8_t reserved[48];
};
static_assert(sizeof(BandwidthTestParameter) == 56);

enum class BandwidthTestStatus : uint32_t { kNone = 0, kRunning = 1, kFinished = 2 };

struct BandwidthTestResult {
  double uploadBitsPerSecond;
  double downloadBitsPerSecond;
  uint8_t reserved[8];
};
static_assert(sizeof(BandwidthTestResult) == 24);

// Returns a positive handle. It lasts until the result is asked for or a status query fails.
QEV_EXPORT int32_t startBandwidthTest(const BandwidthTestParameter* parameter);
QEV_EXPORT int32_t getBandwidthTestStatus(int32_t handle, BandwidthTestStatus* status);
QEV_EXPORT int32_t getBandwidthTestResult(int32_t handle, BandwidthTestResult* result);
QEV_EXPORT int32_t abortBandwidthTest(int32_t handle);  // from any thread

// --- Word filter ---

inline constexpr size_t kMaxCommentLength = 1024;

// Only a result above 0 is a context.
QEV_EXPORT int32_t createWordFilterContext(int32_t userId);
QEV_EXPORT int32_t deleteWordFilterContext(int32_t context);

// Returns a positive handle. An abort, from any thread, ends its running or next call.
QEV_EXPORT int32_t createWordFilterRequest(int32_t context);
QEV_EXPORT int32_t deleteWordFilterRequest(int32_t handle);
QEV_EXPORT int32_t abortWordFilterRequest(int32_t handle);

// Writes a terminated text of at most kMaxCommentLength characters. `reserved` is null.
QEV_EXPORT int32_t sanitizeComment(int32_t handle, const char* comment, char* sanitized,
                                   void* reserved);

}  // namespace qev::inline platform::online_utility
