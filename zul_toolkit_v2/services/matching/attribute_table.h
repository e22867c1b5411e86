// Maps the game's named attributes onto the platform's numbered ones, and holds the values of the
// room that the local users are in.
//
// Only the main thread uses it, and the completion of a platform request for which that waits.
// Until it is built with at least one definition, it stores and returns no values.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/memory_manager.h"
#include "qev/platform/matching_records.h"
#include "qev/toolkit/matching_room.h"
#include "services/matching/shared_formats.h"

namespace qev::toolkit::zul {

// Stands for the room itself where a member's id is asked for.
inline constexpr uint16_t kNoMember = 0;

struct MatchingAttributeEntry {
  char name[MatchingAttributeDefinition::kMaxNameLength + 1] = {};
  uint16_t id = 0;  // the platform's attribute that holds the value
  uint32_t offset = 0;
  uint32_t size = 0;
  bool isInteger = false;
};

struct MatchingMemberRow {
  uint16_t memberId = kNoMember;
  MemberBlock value{};
};

struct MatchingAttributeArea {
  RoomValues values;
  std::array<MatchingMemberRow, kMaxRoomMembers> members{};  // those in use come first
};

// Some attributes of one kind: a member's, or the room's of one visibility or of all.
struct AttributeSelection {
  uint16_t memberId = kNoMember;
  AttributeVisibility kind = AttributeVisibility::kUnspecified;
};

class MatchingAttributeTable {
 public:
  enum class Area {
    kWorking,  // where a handler composes what it is about to write
    kRoom,     // what the room is known to have
  };

  using Definitions = std::span<const MatchingAttributeDefinition>;
  using Attributes = std::span<const MatchingAttribute>;

  static constexpr uint16_t kAnyId = 0;

  static MatchingAttributeTable& getInstance();

  // The definitions have passed checkDefinitions. Clears the table first, and again on failure.
  int32_t build(Definitions definitions);
  void clear();

  // --- The game's records against the definitions ---

  // With an id, every attribute has to be of the same scope and visibility as that one.
  int32_t validateAttributes(Attributes attributes, uint16_t expectedId) const;
  int32_t validateSearchClauses(std::span<const MatchingSearchClause> clauses) const;

  // 1..8 for an integer, 0 for the binary.
  int32_t getSearchAttributeIndex(std::span<const char> name, uint32_t* index) const;

  // --- By name ---

  void applyAttributes(Attributes attributes, Area area, uint16_t memberId = kNoMember);

  // One record for each attribute of the selection; they stay blank for a member without a row.
  uint64_t countAttributes(AttributeSelection selection) const;
  void collectAttributes(Area area, AttributeSelection selection,
                         std::span<MatchingAttribute> records);

  // Both steps, for the room area.
  int32_t collectAttributes(AttributeSelection selection, OwnedArray<MatchingAttribute>& records);

  // The name and the external and search attributes of a room that a search has found.
  int32_t toAttributes(const matching::ListedRoom& listed, OwnedArray<MatchingAttribute>& records,
                       RoomName& name) const;

  // --- By the platform's id. A short value is padded with zeros and a long one is cut. ---

  void setValue(uint16_t id, ByteView value, Area area, uint16_t memberId = kNoMember);
  void getValue(uint16_t id, std::span<uint8_t> value, Area area, uint16_t memberId = kNoMember);
  RoomValues getRoomValues(Area area);

  // With kNoMember, clears the whole area.
  void removeMember(Area area, uint16_t memberId);
  void copyRoomValuesToWorking() { working_ = room_; }

  // --- What the platform says that the room has, into the room area, the name and the header ---

  void storeInternal(const matching::BinaryAttribute& attribute);
  void storeExternal(const matching::ListedRoom& listed);
  void storeExternal(const RoomValues& values);

  // The working area's values, with the name and the header where they travel.
  RoomValues valuesToWrite();

  // For when the last local user has left.
  void forgetRoom();

  // The room's header, but without the id when the local users failed to join that session.
  BoundSessionHeader sessionHeader;
  RoomName roomName = {};

 private:
  const MatchingAttributeEntry* findEntry(std::span<const char> name) const;
  MatchingAttributeArea& areaOf(Area area) { return area == Area::kRoom ? room_ : working_; }

  PoolArray<MatchingAttributeEntry> entries_;
  MatchingAttributeArea working_;
  MatchingAttributeArea room_;
};

}  // namespace qev::toolkit::zul
