// Where the JSON library gets its memory. Derive from Allocator, or describe three plain functions:
//
//   const Json::AllocatorFunctions functions{allocate, deallocate, nullptr};
//   Json::AllocatorConfig config;
//   Json::makeAllocatorConfig(&config, &functions, userData, /*fileBufferSize=*/0);
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::Json {

// Belongs to the host and must outlive the library's termination. It is called on whichever thread
// uses the library, with the userData given at initialisation.
class Allocator {
 public:
  virtual ~Allocator() = default;

  // At least `size` bytes, aligned for 64-bit integers, doubles and pointers, or null.
  virtual void* allocate(size_t size, void* userData) = 0;
  // `block` may be null.
  virtual void deallocate(void* block, void* userData) = 0;
  // Called with QEV_JSON_ERROR_NOMEM once for each block that allocate() refused; the library then
  // carries on without it. The default prints a line.
  virtual void notifyError(int32_t code, size_t size, void* userData);

  // Allocators are statics, locals or members. Without these two, the virtual destructor would tie
  // the library to the process heap.
  static void* operator new(size_t) = delete;
  static void operator delete(void*) {}
};

struct AllocatorFunctions {
  void* (*allocate)(size_t size, void* userData) = nullptr;
  void (*deallocate)(void* block, void* userData) = nullptr;
  void (*notifyError)(int32_t code, size_t size, void* userData) = nullptr;  // optional
};

// An Allocator that forwards to plain functions.
class FunctionAllocator final : public Allocator {
 public:
  constexpr FunctionAllocator() = default;
  explicit FunctionAllocator(const AllocatorFunctions& functions) : functions_(functions) {}

  void* allocate(size_t size, void* userData) override;
  void deallocate(void* block, void* userData) override;
  void notifyError(int32_t code, size_t size, void* userData) override;

 private:
  AllocatorFunctions functions_;
};

struct AllocatorConfig {
  Allocator* allocator = nullptr;
  void* userData = nullptr;
  uint64_t fileBufferSize = 0;  // bytes that parseFromFile() reads at a time; 0 disables it
};
static_assert(sizeof(AllocatorConfig) == 24);

// Points `out` at the library's one FunctionAllocator and loads that with `functions`. Leaves `out`
// cleared while the library is initialised, or if allocate or deallocate is missing.
void makeAllocatorConfig(AllocatorConfig* out, const AllocatorFunctions* functions, void* userData,
                         size_t fileBufferSize);

}  // namespace qev::Json
