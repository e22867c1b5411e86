// The system-module loader. A module stays loaded until every load has had its unload.

#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::inline platform::sysmodule {

using ModuleId = uint16_t;

inline constexpr int32_t kErrorNotLoaded = 0x805A1001;

QEV_EXPORT int32_t loadModule(ModuleId module);
QEV_EXPORT int32_t unloadModule(ModuleId module);
QEV_EXPORT bool isModuleLoaded(ModuleId module);

}  // namespace qev::inline platform::sysmodule
