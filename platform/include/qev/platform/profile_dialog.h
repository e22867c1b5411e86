// The profile dialog library (libQevZulProfileDialog). See common_dialog.h for the call order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/common_dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::profile_dialog {

inline constexpr sysmodule::ModuleId kModuleId = 178;

enum class Mode : uint32_t {
  kUserProfile = 1,
  kFriendRequest = 2,
  kBlockUser = 3,
  kGriefReport = 4,
};

struct Parameter {
  common_dialog::Header header;
  uint64_t size;  // of the whole record
  Mode mode;
  int32_t userId;
  uint64_t targetAccountId;
  uint8_t reserved0[16];
  uint32_t reportItemMask;  // kGriefReport only
  uint8_t reserved1[28];
};
static_assert(sizeof(Parameter) == 120);
static_assert(offsetof(Parameter, mode) == 56);
static_assert(offsetof(Parameter, reportItemMask) == 88);

struct Result {
  Mode mode;
  int32_t result;
  uint8_t reserved[40];
};
static_assert(sizeof(Result) == 48);

QEV_EXPORT int32_t initialize();
QEV_EXPORT int32_t open(const Parameter* parameter);
QEV_EXPORT common_dialog::Status getStatus();
QEV_EXPORT int32_t getResult(Result* result);
QEV_EXPORT int32_t terminate();

}  // namespace qev::inline platform::profile_dialog
