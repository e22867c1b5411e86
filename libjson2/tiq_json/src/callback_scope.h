// The one way to reach a callback.
#pragma once

#include <utility>

#include "internals.h"
#include "library_state.h"
#include "tree_context.h"

namespace qev::Json {

template <typename Function>
struct ResolvedCallback : Callback<Function> {
  explicit operator bool() const { return this->function != nullptr; }

  bool isGlobal = false;
};

// Holds the callback mutex and marks a callback as running. A scope that is opened inside another,
// which only the same thread can do, resolves no callbacks.
class CallbackScope {
 public:
  CallbackScope()
      : lock_(library.callbackMutex),
        outermost_(library.initialized && !std::exchange(library.callbackRunning, true)) {}
  ~CallbackScope() {
    if (outermost_) {
      library.callbackRunning = false;
    }
  }

  // The callback of the tree that `value` is in, or else the global one.
  template <typename Function>
  ResolvedCallback<Function> resolve(const Value& value) const {
    if (!outermost_) {
      return {};
    }
    const TreeContext* context = Internals::context(value.root());
    if (context && context->get<Function>().function) {
      return {context->get<Function>(), /*isGlobal=*/false};
    }
    return {std::get<Callback<Function>>(library.callbacks), /*isGlobal=*/true};
  }

 private:
  const MutexLock lock_;
  const bool outermost_;
};

}  // namespace qev::Json
