// How the library takes memory from the host's allocator, and learns that it has run out.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

#include "library_state.h"

namespace qev::Json {

// Tells the allocator, and fails every parse scope that is open.
void reportAllocationFailure(size_t size);

// Null, without a report, while the library is not initialised.
inline void* memAlloc(size_t size) {
  const AllocatorConfig* config = library.config;
  if (!config) {
    return nullptr;
  }
  void* block = config->allocator->allocate(size, config->userData);
  if (!block) [[unlikely]] {
    reportAllocationFailure(size);
  }
  return block;
}

inline void memFree(void* block) {
  if (const AllocatorConfig* config = library.config) {
    config->allocator->deallocate(block, config->userData);
  }
}

template <typename T, typename... Arguments>
T* create(Arguments&&... arguments) {
  // NOLINTNEXTLINE(bugprone-sizeof-expression): T may be a pointer.
  void* block = memAlloc(sizeof(T));
  return block ? new (block) T(std::forward<Arguments>(arguments)...) : nullptr;
}

template <typename T>
void destroy(T* object) {
  if (object) {
    object->~T();
    memFree(object);
  }
}

// While any parse scope is open, an allocation failure anywhere in the process is remembered. It is
// forgotten when the last scope closes.
void enterParseScope();
// True when an allocation has failed.
bool leaveParseScope();

inline bool hasAllocationFailed() {
  return library.allocationFailed.load(std::memory_order_relaxed);
}

class ParseScope {
 public:
  ParseScope() { enterParseScope(); }
  ParseScope(const ParseScope&) = delete;
  ParseScope& operator=(const ParseScope&) = delete;
  ~ParseScope() { leaveParseScope(); }

  bool failed() const { return hasAllocationFailed(); }
};

}  // namespace qev::Json
