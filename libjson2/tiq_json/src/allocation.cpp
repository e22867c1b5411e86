/*
 * Counts open parse scopes and keeps one failure flag for the whole process, both changed under
 * the state mutex. Scopes may nest, so closing an inner one leaves the flag standing for those
 * around it.
 */
#include "allocation.h"

#include "qev/json/errors.h"

namespace qev::Json {

void reportAllocationFailure(size_t size) {
  library.config->allocator->notifyError(QEV_JSON_ERROR_NOMEM, size, library.config->userData);
  const MutexLock lock(library.stateMutex);
  if (library.openParseScopes > 0) {
    library.allocationFailed = true;
  }
}

void enterParseScope() {
  const MutexLock lock(library.stateMutex);
  ++library.openParseScopes;
}

bool leaveParseScope() {
  const MutexLock lock(library.stateMutex);
  // Read before the reset below, or the last scope to close would lose the failure it has to
  // return.
  const bool failed = hasAllocationFailed();
  if (--library.openParseScopes == 0) {
    library.allocationFailed = false;
  }
  return failed;
}

}  // namespace qev::Json
