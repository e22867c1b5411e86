// What the game tells Core::initialize. Only the callback and the allocator have no usable default.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/toolkit/callback.h"
#include "qev/toolkit/request.h"

namespace qev::toolkit::zul {

// Sizes in bytes. Unless noted, each is a non-zero multiple of kGranularity.
struct MemoryPools {
  static constexpr uint64_t kKiB = 1024;
  static constexpr uint64_t kMiB = 1024 * kKiB;
  static constexpr uint64_t kGranularity = 16 * kKiB;

  uint64_t libraryPoolSize = 16 * kMiB;  // request copies, services and a 2 MiB receive buffer
  uint64_t jsonPoolSize = 4 * kMiB;      // the tree of the reply being read
  uint64_t webApiPoolSize = 1 * kMiB;
  uint64_t httpPoolSize = 64 * kKiB;
  uint64_t sslPoolSize = 256 * kKiB;                // at least 32 KiB
  uint64_t netPoolSize = 32 * kKiB;                 // any size from 4 KiB
  uint64_t matchingPoolSize = 512 * kKiB;           // any size below 2 GiB
  uint64_t matchingSecondaryPoolSize = 192 * kKiB;  // any size below 2 GiB
  uint64_t inGameMessagePoolSize = 16 * kKiB;       // below 2 GiB; may be 0 without inGameMessages
};

// For the main thread. The notification and abort threads share its affinity and priority.
struct ThreadParams {
  static constexpr uint64_t kInheritAffinity = ~uint64_t{0};  // of the initialising thread

  uint64_t affinityMask = kInheritAffinity;
  uint64_t stackSize = 262144;  // at least 16,384; callbacks run on this stack
  uint32_t priority = 700;      // 256..767
};

// Supplies the memory that the game ends up owning: payload arrays and server errors. Both
// functions are called from the toolkit's threads, and `deallocate` also after Core::terminate.
struct ExternalAllocator {
  void* (*allocate)(size_t size) = nullptr;  // aligned for any record, or null
  void (*deallocate)(void* block) = nullptr;
};

// The notifications to subscribe to. User and network state changes always arrive.
struct NotificationOptions {
  bool friendListEvents = false;      // UpdateFriendsList
  bool blockListEvents = false;       // UpdateBlockedUsersList
  bool invitationEvents = false;      // NewInvitation
  bool inGamePresenceEvents = false;  // UpdateFriendPresence
  bool inGameMessages = false;        // NewInGameMessage; sending needs it too
};

struct ManagerPumpOption {
  bool skipManagerPump = false;  // set by a game that pumps the online-services manager itself
};

struct InitParams {
  MemoryPools memoryPools;
  ThreadParams threadParams;
  CallbackInfo callbackInfo;  // the first callback
  ExternalAllocator allocator;
  RequestDefaults requestDefaults;
  NotificationOptions notificationOptions;
  ManagerPumpOption managerPump;
};

}  // namespace qev::toolkit::zul
