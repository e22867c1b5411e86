/*
 * Brings the process-wide state up and down on behalf of an Initializer. The allocator config goes
 * in first, since the shared handles take their storage through it; the mutexes follow, and the
 * mode flags are set once all that has succeeded. Termination and a failed set-up share one
 * tear-down, which gives the config back after everything that was allocated with it. The callback
 * setters share one template that fills a slot under the callback mutex.
 */
#include "qev/json/initializer.h"

#include "allocation.h"
#include "internals.h"
#include "library_state.h"
#include "qev/json/errors.h"

namespace qev::Json {

constinit LibraryState library;
constinit Immortal<SharedObjects> shared;

namespace {

template <typename Handle>
bool giveStorage(Handle& handle) {
  // The default constructor allocates. After the swap the handle has that storage, and `fresh`
  // leaves with the handle's former, empty state.
  Handle fresh;
  Internals::swapStorage(handle, fresh);
  return handle.hasStorage();
}

template <typename Handle>
void takeStorage(Handle& handle) {
  // The storage moves into `doomed`, whose destructor frees it, so the config must still be in
  // place here.
  Handle doomed{NoStorage{}};
  Internals::swapStorage(handle, doomed);
}

bool setUp() {
  SharedObjects& objects = shared.object;
  // The chain stops at the first failure, so tearDown() may meet handles without storage and
  // mutexes that were not created.
  return giveStorage(objects.emptyString) && giveStorage(objects.emptyArray) &&
         giveStorage(objects.emptyObject) && library.stateMutex.create() &&
         library.callbackMutex.create();
}

// Also undoes a set-up that stopped halfway.
void tearDown() {
  library.parameterMode = false;
  library.specialFloatMode = SpecialFloatMode::kDouble;
  library.callbacks = {};

  // Callbacks may have been set on the shared null value, which gave it a context.
  sharedNull().~Value();
  // Built again in place, because the shared null value can be read even while the library is not
  // initialised.
  new (&sharedNull()) Value;
  library.callbackMutex.destroy();
  library.stateMutex.destroy();
  takeStorage(shared.object.emptyString);
  takeStorage(shared.object.emptyArray);
  takeStorage(shared.object.emptyObject);
  // The config's own block goes last: memFree() finds the allocator through library.config, and
  // does nothing once that is null.
  memFree(library.config);

  library.config = nullptr;
  library.initialized = false;
  library.openParseScopes = 0;
  library.allocationFailed = false;
  library.geometricGrowth = false;
}

}  // namespace

int32_t Initializer::initialize(const AllocatorConfig& config) {
  if (library.config || initialized_) {
    return QEV_JSON_ERROR_ALREADY_INITIALIZED;
  }
  if (!config.allocator) {
    return QEV_JSON_ERROR_NOMEM;
  }
  // Asks the allocator directly, since memAlloc() gives null until library.config is set. A
  // failure here is returned without a call to notifyError().
  void* block = config.allocator->allocate(sizeof(AllocatorConfig), config.userData);
  if (!block) {
    return QEV_JSON_ERROR_NOMEM;
  }
  // Must come before setUp(), whose allocations go through this config.
  library.config = new (block) AllocatorConfig(config);
  if (!setUp()) {
    tearDown();
    return QEV_JSON_ERROR_NOMEM;
  }
  initialized_ = true;
  library.initialized = true;
  return 0;
}

int32_t Initializer::initialize(const AllocatorConfig& config, int32_t growthMode) {
  const int32_t result = initialize(config);
  if (result == 0) {
    // Any other mode is accepted and leaves geometric growth off.
    library.geometricGrowth = growthMode == kGeometricGrowth;
  }
  return result;
}

int32_t Initializer::initialize(const InitParams& params) {
  if (library.config || initialized_) {
    return QEV_JSON_ERROR_ALREADY_INITIALIZED;
  }
  // Tested before delegating, because the call below would answer a missing allocator with the
  // out-of-memory code.
  if (!params.getAllocator() || params.getSpecialFloatMode() > SpecialFloatMode::kDouble) {
    return QEV_JSON_ERROR_INVALID_ARGUMENT;
  }
  const int32_t result = initialize(
      AllocatorConfig{params.getAllocator(), params.getUserData(), params.getFileBufferSize()});
  if (result == 0) {
    library.parameterMode = true;
    library.specialFloatMode = params.getSpecialFloatMode();
  }
  return result;
}

int32_t Initializer::terminate() {
  if (!holdsLibrary()) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  tearDown();
  initialized_ = false;
  return 0;
}

// Several Initializers may exist, but the library belongs to the one whose initialize() succeeded;
// terminate() on another returns the not-initialised error.
bool Initializer::holdsLibrary() const { return initialized_ && library.config; }

template <typename Function>
int32_t Initializer::setCallback(Function function, void* userData) {
  if (!holdsLibrary()) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  // Parameter mode comes from initialize(const InitParams&), so after either of the other
  // overloads this callback is refused.
  if (std::is_same_v<Function, SpecialFloatCallback> && !library.parameterMode) {
    return QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED;
  }
  if (!function) {
    return QEV_JSON_ERROR_INVALID_ARGUMENT;
  }
  const MutexLock lock(library.callbackMutex);
  auto& slot = std::get<Callback<Function>>(library.callbacks);
  // A callback cannot be replaced or removed on its own; its slot is emptied by tearDown().
  if (slot.function) {
    return QEV_JSON_ERROR_CALLBACK_ALREADY_SET;
  }
  slot = {function, userData};
  return 0;
}

int32_t Initializer::setTypeMismatchCallback(TypeMismatchCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Initializer::setNullAccessCallback(NullAccessCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Initializer::setSpecialFloatCallback(SpecialFloatCallback function, void* userData) {
  return setCallback(function, userData);
}

int32_t Initializer::setErrorCallback(ErrorCallback function, void* userData) {
  return setCallback(function, userData);
}

// An error code rather than a truth value: 0 means that the library is initialised.
int32_t isInitialized() { return library.initialized ? 0 : QEV_JSON_ERROR_NOT_INITIALIZED; }

}  // namespace qev::Json
