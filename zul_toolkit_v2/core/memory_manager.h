#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/undo_stack.h"
#include "qev/platform/libc.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/init_params.h"
#include "qev/toolkit/owned.h"

namespace qev::toolkit::zul {

// Owns the toolkit's two pools and the platform's network contexts, and keeps the game's allocator.
// Only initialize and terminate write to it; any thread may allocate in between.
class MemoryManager {
 public:
  enum class Context : uint32_t { kHttp = 0, kSsl = 1, kNetPool = 2, kWebApi = 3 };

  static MemoryManager& getInstance();

  int32_t initialize(const MemoryPools& pools, const ExternalAllocator& allocator,
                     const NotificationOptions& options);

  // Whatever is still allocated from the pools goes with them.
  int32_t terminate();

  // Each allocation gives null when memory has run out or the manager is not initialised, and each
  // deallocation accepts null.

  // The library pool, for all that the toolkit keeps to itself.
  static void* allocate(size_t size);
  static void deallocate(void* block);

  static void* allocateJson(size_t size);
  static void deallocateJson(void* block);

  // The game's allocator. Deallocation still works after terminate.
  static void* allocateExternal(size_t size);
  static void deallocateExternal(void* block, size_t size);

  // 0 for a number that is no context.
  int32_t getContextId(Context context) const;

  uint64_t getMatchingPoolSize() const { return state_.matchingPoolSize; }
  uint64_t getMatchingSecondarySize() const { return state_.matchingSecondaryPoolSize; }
  uint64_t getInGameMessagePoolSize() const { return state_.inGameMessagePoolSize; }  // 0: disabled

  int32_t getMemoryPoolStats(MemoryPoolStats* stats) const;

 private:
  // A mapped region with an allocator in it.
  class Pool {
   public:
    int32_t create(const char* name, uint64_t size);
    int32_t destroy();
    bool exists() const { return mspace_ != nullptr; }
    void* allocate(size_t size) const;
    void deallocate(void* block) const;
    int32_t getStats(online::PoolStats* stats) const;

   private:
    uint64_t size_ = 0;
    void* base_ = nullptr;
    libc::MspaceHandle mspace_ = nullptr;
  };

  struct State {
    int32_t httpContextId = 0;
    int32_t sslContextId = 0;
    int32_t netPoolId = 0;
    int32_t webApiContextId = 0;
    Pool library;
    Pool json;
    uint64_t matchingPoolSize = 0;
    uint64_t matchingSecondaryPoolSize = 0;
    uint64_t inGameMessagePoolSize = 0;
    void* (*allocate)(size_t size) = nullptr;
  };

  static State& state() { return getInstance().state_; }

  int32_t createContextsAndPools(const MemoryPools& pools);

  State state_;
  UndoStack undo_;
  void (*deallocate_)(void* block) = nullptr;  // outlives the state, as the game's payloads do
};

struct LibraryHeap {
  static void* allocate(size_t size) { return MemoryManager::allocate(size); }
  static void deallocate(void* block, size_t /*size*/) { MemoryManager::deallocate(block); }
  void operator()(void* block) const { MemoryManager::deallocate(block); }
};

// An array in the library pool, for a service's state and work buffers.
template <class T>
using PoolArray = OwnedArray<T, LibraryHeap>;

// Takes over a block of the library pool that holds plain bytes.
template <class T>
using PoolBlock = std::unique_ptr<T[], LibraryHeap>;

}  // namespace qev::toolkit::zul
