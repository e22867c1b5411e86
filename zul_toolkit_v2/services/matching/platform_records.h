// Between the toolkit's records and the matching library's.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

#include "qev/platform/matching_records.h"
#include "qev/toolkit/matching_room.h"
#include "services/matching/shared_formats.h"

namespace qev::toolkit::zul {

// --- To the library ---

inline constexpr uint16_t kInternalIds[] = {matching::kInternal1, matching::kInternal2};

// All that a room shows to those outside it: the two external blocks, then the search values.
inline constexpr auto kListedIds = [] {
  std::array<uint16_t, 3 + matching::kNumSearchIntegers> ids = {
      matching::kExternal1, matching::kExternal2, matching::kSearchBinary};
  for (size_t index = 0; index < matching::kNumSearchIntegers; ++index) {
    ids[3 + index] = matching::kFirstSearchInteger + index;
  }
  return ids;
}();
inline constexpr auto kExternalIds = std::span(kListedIds).first<2>();
inline constexpr auto kSearchIds = std::span(kListedIds).subspan<2>();

// A room's values as the lists of a request. It points into itself, so it stays where it is.
struct AttributeLists {
  explicit AttributeLists(const RoomValues& roomValues);
  AttributeLists(const AttributeLists&) = delete;

  const RoomValues values;
  std::array<matching::BinaryAttribute, 2> internal;
  std::array<matching::BinaryAttribute, 2> external;
  std::array<matching::BinaryAttribute, 1> searchBinary;
  std::array<matching::IntegerAttribute, matching::kNumSearchIntegers> searchIntegers;
};

// For a narrower field. A value that is too large stays too large, for the library to refuse.
template <class Narrow>
constexpr Narrow saturated(uint64_t value) {
  return static_cast<Narrow>(std::min<uint64_t>(value, std::numeric_limits<Narrow>::max()));
}

constexpr uint32_t flagIf(bool condition, uint32_t flag) { return condition ? flag : 0; }

// Slots 1 to `count` of a reserved-slot mask.
constexpr uint64_t firstSlots(uint32_t count) {
  return count >= kMaxRoomMembers ? ~uint64_t{0} : ~(~uint64_t{0} >> count);
}

// Null when there is none.
constexpr const char* passwordOrNull(const RoomPassword& password) {
  return password[0] != '\0' ? password : nullptr;
}

template <class Request>
matching::OptionData optionOf(const Request& request) {
  matching::OptionData option{.length = request.optionDataLength};
  std::ranges::copy(request.optionData, option.data);
  return option;
}

// --- From the library ---

struct RoomFlags {
  RoomFlags(uint32_t flags, uint32_t reservedSlots);

  bool joinAllLocalUsers;
  bool platformFlag25Clear;
  bool platformFlag26;
  bool platformFlag29or30;
  bool platformFlag31;
  RoomVisibility visibility;
};

constexpr TriState triStateOf(bool value) { return value ? TriState::kYes : TriState::kNo; }

// Whether its members' user information lets others find the room.
constexpr bool isFindable(RoomVisibility visibility, bool isFullOrClosed) {
  return visibility != RoomVisibility::kHidden && !isFullOrClosed;
}

// Where the room is, its size and whether it outlives its owner: all that a search reveals.
void readRoomData(const matching::RoomData& data, MatchingRoom& room);

void readSessionHeader(const BoundSessionHeader& header, MatchingRoom& room);

UserIdentity identityOf(const matching::User& user);

// Without its attributes.
MatchingMember memberOf(const matching::Member& member);

// Empty when the list has none of that id.
ByteView valueOf(matching::List<matching::BinaryAttribute> attributes, uint16_t id);

}  // namespace qev::toolkit::zul
