/*
 * Converts the matching library's records into the toolkit's, and lays out a room's values as the
 * attribute lists a request needs. Flag words are decoded in one place, RoomFlags, which
 * readRoomData also uses for the one flag it keeps. The functions that fill a room each write
 * their own part and leave the rest alone, so a caller combines them.
 */
#include "services/matching/platform_records.h"

#include "core/text.h"

namespace qev::toolkit::zul {
namespace {

constexpr uint8_t kLastMemberCategory = 3;

// Hidden wins over reserved slots: a room with the hidden flag and 4 reserved slots is kHidden,
// not kReservedSlots.
RoomVisibility visibilityOf(uint32_t flags, uint32_t reservedSlots) {
  if ((flags & matching::kFlagHidden) != 0) {
    return RoomVisibility::kHidden;
  }
  return reservedSlots != 0 ? RoomVisibility::kReservedSlots : RoomVisibility::kOpen;
}

}  // namespace

AttributeLists::AttributeLists(const RoomValues& roomValues) : values(roomValues) {
  // The lists are built from the member `values`, not from the argument, so they refer to the
  // object's own copy.
  internal = {{{matching::kInternal1, values.internal1}, {matching::kInternal2, values.internal2}}};
  external = {{{matching::kExternal1, values.external1}, {matching::kExternal2, values.external2}}};
  searchBinary = {{{matching::kSearchBinary, values.search.binary}}};
  for (size_t index = 0; index < searchIntegers.size(); ++index) {
    // Ids run on from the first one, so integers[2] is sent under kFirstSearchInteger + 2.
    searchIntegers[index].id = matching::kFirstSearchInteger + index;
    searchIntegers[index].value = values.search.integers[index];
  }
}

RoomFlags::RoomFlags(uint32_t flags, uint32_t reservedSlots)
    : joinAllLocalUsers((flags & matching::kFlagAllLocalUsers) != 0),
      platformFlag25Clear((flags & matching::kFlag25) == 0),
      platformFlag26((flags & matching::kFlag26) != 0),
      platformFlag29or30((flags & (matching::kFlagFull | matching::kFlagClosed)) != 0),
      platformFlag31((flags & matching::kFlagOwnerMigration) != 0),
      visibility(visibilityOf(flags, reservedSlots)) {}

void readRoomData(const matching::RoomData& data, MatchingRoom& room) {
  room.roomId = data.roomId;
  room.serverId = data.serverId;
  room.worldId = data.worldId;
  room.maxMembers = data.maxMembers;
  room.reservedSlots = data.reservedSlots;
  room.platformFlag31 = RoomFlags(data.flags, data.reservedSlots).platformFlag31;
  // With no flags passed this gives kOpen or kReservedSlots, never kHidden. A caller that has the
  // real flags must set the visibility afterwards, as readJoinedRoom does.
  room.visibility = visibilityOf(/*flags=*/0, data.reservedSlots);
}

void readSessionHeader(const BoundSessionHeader& header, MatchingRoom& room) {
  copyText(room.sessionId, textOf(header.sessionId));
  room.sessionJoinable = header.sessionJoinable != 0;
  room.sessionPublic = header.sessionPublic != 0;
  room.hasChangeableData = header.hasChangeableData != 0;
  room.hasFixedData = header.hasFixedData != 0;
  room.sessionFlag = header.sessionFlag;
}

UserIdentity identityOf(const matching::User& user) {
  UserIdentity identity{.accountId = user.accountId};
  copyText(identity.onlineId, textOf(user.onlineId.text));
  return identity;
}

MatchingMember memberOf(const matching::Member& member) {
  MatchingMember converted;
  converted.user = identityOf(member.user);
  converted.memberStamp = member.stamp;
  // A category above 3 becomes 0. The kind below is copied unchecked; readJoinedRoom limits that
  // one.
  converted.memberCategory = member.category <= kLastMemberCategory ? member.category : 0;
  converted.memberKind = member.kind;
  converted.memberId = member.memberId;
  converted.isOwner = (member.flags & matching::kMemberFlagOwner) != 0;
  return converted;
}

ByteView valueOf(matching::List<matching::BinaryAttribute> attributes, uint16_t id) {
  const auto* attribute = std::ranges::find(attributes, id, &matching::BinaryAttribute::id);
  // If an id is listed twice, the first entry is taken.
  return attribute != attributes.end() ? ByteView(attribute->value) : ByteView();
}

}  // namespace qev::toolkit::zul
