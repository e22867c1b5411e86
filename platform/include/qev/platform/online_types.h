// Records that several of the online system libraries share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qev::inline platform::online {

inline constexpr size_t kMaxOnlineIdLength = 16;

// A user's public name.
struct OnlineId {
  char text[kMaxOnlineIdLength + 1];
  char reserved[3];
};
static_assert(sizeof(OnlineId) == 20);

// What the "zulId" text of a reply stands for.
struct PlayerId {
  OnlineId onlineId;
  uint8_t reserved[16];
};
static_assert(sizeof(PlayerId) == 36);

// The kind of device on which an account is signed in. A peer may send other values.
enum class Device : uint32_t { kNone = 0, kLum3 = 1, kLumPad = 2, kLum4 = 3 };

struct AccountAddress {
  uint64_t accountId;
  Device platform;
};

// Pages through the answer to a query about a user's friends.
struct FriendsOption {
  uint64_t size;           // of the record
  const uint32_t* offset;  // how many entries to skip; null for none
  uint32_t* total;         // receives how many there are in all; may be null
};
static_assert(sizeof(FriendsOption) == 24);

// What a library reports about the pool that it was given, in bytes.
struct PoolStats {
  uint64_t poolSize;
  uint64_t maxInUseSize;
  uint64_t currentInUseSize;
};

}  // namespace qev::inline platform::online
