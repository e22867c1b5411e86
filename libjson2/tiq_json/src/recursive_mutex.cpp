#include "recursive_mutex.h"

#include <utility>

#include "allocation.h"

namespace qev::Json {

bool RecursiveMutex::create() {
  auto* handle = Json::create<kernel::MutexHandle>();
  if (!handle ||
      kernel::createMutex(handle, kernel::MutexType::kRecursive, "QevJson_internal") < 0) {
    Json::destroy(handle);
    return false;
  }
  handle_ = handle;
  return true;
}

void RecursiveMutex::destroy() {
  if (handle_) {
    kernel::destroyMutex(*handle_);
    Json::destroy(std::exchange(handle_, nullptr));
  }
}

}  // namespace qev::Json
