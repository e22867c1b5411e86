#include "core/service.h"

#include <utility>

namespace qev::toolkit::zul {

int32_t ModuleService::initialize() {
  RETURN_IF_FAILED(sysmodule::loadModule(moduleId_));
  loaded_ = true;
  return kOk;
}

// Services share modules, so one whose load failed must not give up another's reference.
int32_t ModuleService::terminate() {
  return std::exchange(loaded_, false) ? sysmodule::unloadModule(moduleId_) : kOk;
}

}  // namespace qev::toolkit::zul
