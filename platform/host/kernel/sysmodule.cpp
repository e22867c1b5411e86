/*
 * Keeps one load count per module id and moves no code: loading and unloading change the count by
 * one through a shared helper, which also reports the change to the live handle count. One mutex
 * guards the map for changes and queries alike.
 */
#include "qev/platform/sysmodule.h"

#include <map>
#include <mutex>

#include "qev/host/kernel.h"
#include "support/entry.h"
#include "support/immortal.h"

namespace qev::inline platform::sysmodule {
namespace {

struct Modules {
  std::mutex mutex;
  std::map<ModuleId, int> loadCounts;
};

Modules& modules() { return host::immortal<Modules>(); }

int32_t changeLoadCount(ModuleId module, int change) {
  const std::lock_guard lock(modules().mutex);
  // An id not seen before gets a count of 0 here, so unloading it gives 0 - 1 = -1 and is refused
  // with the count unchanged.
  int& count = modules().loadCounts[module];
  if (count + change < 0) {
    return kErrorNotLoaded;
  }
  count += change;
  host::countHandles("sysmodule::load", change);
  return 0;
}

}  // namespace

int32_t loadModule(ModuleId module) {
  QEV_HOST_ENTER("sysmodule::loadModule");
  return changeLoadCount(module, +1);
}

int32_t unloadModule(ModuleId module) {
  QEV_HOST_ENTER_RELIABLE("sysmodule::unloadModule");
  return changeLoadCount(module, -1);
}

bool isModuleLoaded(ModuleId module) { return host::moduleLoadCount(module) > 0; }

}  // namespace qev::inline platform::sysmodule

namespace qev::host {

int moduleLoadCount(sysmodule::ModuleId module) {
  const std::lock_guard lock(sysmodule::modules().mutex);
  return sysmodule::modules().loadCounts[module];
}

}  // namespace qev::host
