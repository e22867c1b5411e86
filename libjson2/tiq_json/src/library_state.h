// What the library holds once for the whole process.
#pragma once

#include <atomic>
#include <cstdint>
#include <tuple>

#include "immortal.h"
#include "qev/json/array.h"
#include "qev/json/initializer.h"
#include "qev/json/object.h"
#include "recursive_mutex.h"

namespace qev::Json {

template <typename Function>
struct Callback {
  Function function = nullptr;
  void* userData = nullptr;
};

using GlobalCallbacks = std::tuple<Callback<TypeMismatchCallback>, Callback<NullAccessCallback>,
                                   Callback<SpecialFloatCallback>, Callback<ErrorCallback>>;

struct LibraryState {
  // Written only by initialisation and termination.
  bool initialized = false;
  AllocatorConfig* config = nullptr;
  bool geometricGrowth = false;
  bool parameterMode = false;
  SpecialFloatMode specialFloatMode = SpecialFloatMode::kDouble;

  RecursiveMutex stateMutex;
  uint32_t openParseScopes = 0;
  std::atomic<bool> allocationFailed = false;  // written under the mutex, read without it

  RecursiveMutex callbackMutex;
  GlobalCallbacks callbacks;
  bool callbackRunning = false;
};

// What getters and lookups fall back on. The three handles have storage only while the library is
// initialised, but can be read at any time.
struct SharedObjects {
  String emptyString{NoStorage{}};
  Array emptyArray{NoStorage{}};
  Object emptyObject{NoStorage{}};
  KeyValue nullMember{NoStorage{}};
};

extern constinit LibraryState library;
extern constinit Immortal<SharedObjects> shared;

// Some operations hand this out as a mutable reference, so every setter of Value leaves it alone.
inline Value& sharedNull() { return shared.object.nullMember.value; }

inline bool isGrowthModeSet() { return library.geometricGrowth; }

}  // namespace qev::Json
