// The store's dialogs and icon (libQevZulCommerce). See common_dialog.h for the call order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/common_dialog.h"
#include "qev/platform/export.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::commerce_dialog {

inline constexpr sysmodule::ModuleId kModuleId = 168;

enum class Mode : uint32_t {
  kCategory = 0,
  kProduct = 1,
  kVoucherCode = 2,
  kCheckout = 3,
  kDownloadList = 4,
  kJoinVantor = 5,
};

struct Parameter {
  common_dialog::Header header;
  uint32_t size;  // of the whole record
  int32_t userId;
  Mode mode;
  uint32_t serviceLabel;
  const char* const* targets;  // read for as long as the dialog runs
  uint64_t numTargets;
  uint64_t features;  // kJoinVantor only
};
static_assert(sizeof(Parameter) == 88);

struct Result {
  int32_t result;
  uint8_t reserved[44];
};

QEV_EXPORT int32_t initialize();
QEV_EXPORT int32_t open(const Parameter* parameter);
QEV_EXPORT common_dialog::Status getStatus();
QEV_EXPORT int32_t getResult(Result* result);
QEV_EXPORT int32_t terminate();

// These need no initialize.
QEV_EXPORT int32_t showStoreIcon(uint32_t position);
QEV_EXPORT int32_t hideStoreIcon();

}  // namespace qev::inline platform::commerce_dialog
