// Start-up and termination of the JSON library.
//
//   Json::Initializer library;
//   library.initialize(config);
//   library.setErrorCallback(onFailedLookup, nullptr);  // optional
//   ...
//   library.terminate();
//
// Initialise and terminate on one thread, while no other uses the library. Values, strings and
// containers live between the two calls: those made earlier have no storage.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/json/allocator.h"
#include "qev/json/callbacks.h"

namespace qev::Json {

// How NaN and the infinities are stored and written in parameter mode.
enum class SpecialFloatMode : uint32_t {
  kString = 0,  // as the strings "inf", "-inf" and "nan"
  kNull = 1,
  kDouble = 2,  // held as doubles, and written as the bare words
};

// The growth mode in which strings grow geometrically. In any other they grow by what they need.
inline constexpr int32_t kGeometricGrowth = 1;

// Initialising from this record selects parameter mode: the special-float mode and callbacks apply,
// the parser accepts inf, -inf and nan, and doubles are written with 17 significant digits.
class InitParams {
 public:
  void setAllocator(Allocator* allocator, void* userData) {
    allocator_ = allocator;
    userData_ = userData;
  }
  // As makeAllocatorConfig(), except that a refused call leaves the record unchanged.
  void setAllocatorFunctions(const AllocatorFunctions* functions, void* userData);
  void setFileBufferSize(uint64_t size) { fileBufferSize_ = size; }
  void setSpecialFloatMode(SpecialFloatMode mode) { specialFloatMode_ = mode; }

  Allocator* getAllocator() const { return allocator_; }
  void* getUserData() const { return userData_; }
  uint64_t getFileBufferSize() const { return fileBufferSize_; }
  SpecialFloatMode getSpecialFloatMode() const { return specialFloatMode_; }

 private:
  Allocator* allocator_ = nullptr;
  void* userData_ = nullptr;
  uint64_t fileBufferSize_ = 0;
  SpecialFloatMode specialFloatMode_ = SpecialFloatMode::kDouble;
  [[maybe_unused]] uint64_t reserved_ = 0;
};
static_assert(sizeof(InitParams) == 40);

// Holds the library open. Only one Initializer does so at a time, and only that one may terminate
// it or set the global callbacks: the others get QEV_JSON_ERROR_NOT_INITIALIZED.
class Initializer {
 public:
  constexpr Initializer() = default;
  Initializer(const Initializer&) = delete;
  Initializer& operator=(const Initializer&) = delete;
  ~Initializer() { terminate(); }

  // QEV_JSON_ERROR_ALREADY_INITIALIZED, or QEV_JSON_ERROR_NOMEM (also for a null allocator). A
  // failed call changes nothing.
  int32_t initialize(const AllocatorConfig& config);
  int32_t initialize(const AllocatorConfig& config, int32_t growthMode);
  // Here a null allocator, like an unknown mode, is QEV_JSON_ERROR_INVALID_ARGUMENT.
  int32_t initialize(const InitParams& params);
  int32_t terminate();

  // Each is set once and stays until termination: QEV_JSON_ERROR_CALLBACK_ALREADY_SET afterwards,
  // QEV_JSON_ERROR_INVALID_ARGUMENT for a null function.
  int32_t setTypeMismatchCallback(TypeMismatchCallback function, void* userData);
  int32_t setNullAccessCallback(NullAccessCallback function, void* userData);
  // Also QEV_JSON_ERROR_PARAMETER_MODE_REQUIRED.
  int32_t setSpecialFloatCallback(SpecialFloatCallback function, void* userData);
  int32_t setErrorCallback(ErrorCallback function, void* userData);

 private:
  bool holdsLibrary() const;
  template <typename Function>
  int32_t setCallback(Function function, void* userData);

  bool initialized_ = false;
};
static_assert(sizeof(Initializer) == 1);

// 0 while the library is initialised, else QEV_JSON_ERROR_NOT_INITIALIZED.
int32_t isInitialized();

}  // namespace qev::Json
