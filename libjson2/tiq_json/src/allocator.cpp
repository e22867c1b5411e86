/*
 * Lets a host supply plain functions where the library expects an Allocator object. Both entry
 * points go through loadFunctionAllocator(), which checks the functions and copies them into one
 * static adapter; the library then calls the adapter, which forwards to them.
 */
#include "qev/json/allocator.h"

#include "immortal.h"
#include "library_state.h"
#include "qev/json/errors.h"
#include "qev/json/format.h"
#include "qev/json/initializer.h"

namespace qev::Json {
namespace {

// There is one slot for the process, so loading again before initialisation also replaces the
// functions behind a pointer handed out earlier.
constinit Immortal<FunctionAllocator> functionAllocator;

// Null if the functions are incomplete, or if the library may be using the allocator.
Allocator* loadFunctionAllocator(const AllocatorFunctions* functions) {
  // A config in place means blocks may already have come from this adapter, and they must go back
  // through the matching deallocate function.
  if (library.config || !functions || !functions->allocate || !functions->deallocate) {
    return nullptr;
  }
  functionAllocator.object = FunctionAllocator(*functions);
  return &functionAllocator.object;
}

}  // namespace

void Allocator::notifyError(int32_t code, size_t size, void*) {
  if (code == QEV_JSON_ERROR_NOMEM) {
    debugPrintf("[libQevJson] Allocation Fail. size = %lu\n", size);
  } else {
    debugPrintf("[libQevJson] unknown notification[%#x]\n", code);
  }
}

void* FunctionAllocator::allocate(size_t size, void* userData) {
  return functions_.allocate(size, userData);
}

void FunctionAllocator::deallocate(void* block, void* userData) {
  functions_.deallocate(block, userData);
}

void FunctionAllocator::notifyError(int32_t code, size_t size, void* userData) {
  // This function is optional, unlike the other two; without it the failure is still printed by
  // the base class.
  if (functions_.notifyError) {
    functions_.notifyError(code, size, userData);
  } else {
    Allocator::notifyError(code, size, userData);
  }
}

void makeAllocatorConfig(AllocatorConfig* out, const AllocatorFunctions* functions, void* userData,
                         size_t fileBufferSize) {
  if (!out) {
    return;
  }
  // A refusal overwrites `out` with an empty config, whereas setAllocatorFunctions() leaves its
  // parameters as they were.
  Allocator* allocator = loadFunctionAllocator(functions);
  *out = allocator ? AllocatorConfig{allocator, userData, fileBufferSize} : AllocatorConfig{};
}

void InitParams::setAllocatorFunctions(const AllocatorFunctions* functions, void* userData) {
  if (Allocator* allocator = loadFunctionAllocator(functions)) {
    setAllocator(allocator, userData);
  }
}

}  // namespace qev::Json
