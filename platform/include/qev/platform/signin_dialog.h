// The sign-in dialog library (libQevSigninDialog). See common_dialog.h for the call order.
#pragma once

#include <cstdint>

#include "qev/platform/common_dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::signin_dialog {

inline constexpr sysmodule::ModuleId kModuleId = 228;

struct Parameter {
  uint32_t size;  // of the record
  int32_t userId;
  uint8_t reserved[8];
};
static_assert(sizeof(Parameter) == 16);

struct Result {
  int32_t result;  // 0 when the user has signed in
  uint8_t reserved[12];
};

QEV_EXPORT int32_t initialize();
QEV_EXPORT int32_t open(const Parameter* parameter);
QEV_EXPORT common_dialog::Status getStatus();
QEV_EXPORT int32_t getResult(Result* result);
QEV_EXPORT int32_t terminate();

}  // namespace qev::inline platform::signin_dialog
