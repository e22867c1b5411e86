// The bytes that the toolkits on different consoles exchange. Integers are little-endian. What is
// read here was written by a peer, so it may have any size and content.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "qev/platform/matching_records.h"
#include "qev/toolkit/matching_room.h"

namespace qev::toolkit::zul {

using ByteView = std::span<const uint8_t>;

// Copies what fits, and zeroes the rest of `field`.
void copyPadded(std::span<uint8_t> field, ByteView value);

template <class T>
std::span<uint8_t> bytesOf(T& object) {
  return {reinterpret_cast<uint8_t*>(&object), sizeof(T)};
}

template <class T>
ByteView bytesOf(const T& object) {
  return {reinterpret_cast<const uint8_t*>(&object), sizeof(T)};
}

// --- The values of the platform's attributes ---

using RoomBlock = std::array<uint8_t, 256>;
using MemberBlock = std::array<uint8_t, 64>;

// The first external and the first internal block each begin with this many bytes of the toolkit's
// own: the room's name in one, a BoundSessionHeader in the other.
inline constexpr size_t kBlockHeaderSize = 64;

struct SearchValues {
  std::array<uint8_t, 64> binary{};
  std::array<uint32_t, matching::kNumSearchIntegers> integers{};
};
static_assert(sizeof(SearchValues) == 96);

struct RoomValues {
  RoomBlock external1{};
  RoomBlock external2{};
  RoomBlock internal1{};
  RoomBlock internal2{};
  SearchValues search;
};

void writeRoomName(RoomBlock& external1, const RoomName& name);
void readRoomName(ByteView external1, RoomName& name);

// --- The session that is bound to a room ---

struct BoundSessionHeader {
  SessionId sessionId = {};
  uint8_t sessionJoinable = 0;
  uint8_t sessionPublic = 0;
  uint8_t hasChangeableData = 0;
  uint8_t hasFixedData = 0;
  uint8_t sessionFlag = 0;
  uint8_t reserved[11] = {};

  // The id is terminated, whatever the peer wrote.
  static BoundSessionHeader readFrom(ByteView internal1);
  void writeTo(RoomBlock& internal1) const;

  bool isBound() const { return sessionId[0] != '\0'; }
  void unbind();

  // Whether members would be told of the same session state.
  bool hasSameFlags(const BoundSessionHeader& other) const {
    return sessionJoinable == other.sessionJoinable && sessionPublic == other.sessionPublic &&
           hasChangeableData == other.hasChangeableData;
  }
};
static_assert(sizeof(BoundSessionHeader) == kBlockHeaderSize);

// In front of the game's fixed data, so that whoever knows the session can find its room.
struct FixedDataHeader {
  uint64_t roomId = 0;
  uint8_t reserved[1016] = {};

  static std::optional<FixedDataHeader> readFrom(ByteView fixedData);

  // What follows the header, if anything.
  static ByteView skip(ByteView fixedData);
};
static_assert(sizeof(FixedDataHeader) == 1024);

// --- What a user publishes, so that the room can be found through them ---

struct MatchingUserInfo {
  SearchValues search{};
  uint8_t listed = 0;
  uint8_t reserved[31] = {};

  static MatchingUserInfo readFrom(ByteView value);
};
static_assert(sizeof(MatchingUserInfo) == 128);

// --- The message that tells the members of new external values, as the platform does not ---

inline constexpr size_t kRoomUpdateSize = 708;

void writeRoomUpdate(std::span<uint8_t, kRoomUpdateSize> data, uint64_t senderAccountId,
                     const RoomValues& values);

bool hasRoomUpdateMarker(const NewRoomMessage& message);

// The external and search values; none for a message of the wrong kind or size.
std::optional<RoomValues> readRoomUpdate(const NewRoomMessage& message);

}  // namespace qev::toolkit::zul
