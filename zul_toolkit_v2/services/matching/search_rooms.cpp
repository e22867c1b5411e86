// A search runs either at the server, or here, over the user information of a set of users.
#include <algorithm>
#include <compare>

#include "core/text.h"
#include "qev/toolkit/activity_feed.h"
#include "qev/toolkit/friends.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {
namespace {

using Search = MatchingSearchRoomsRequest;
using Operator = MatchingSearchClause::Operator;

constexpr uint32_t kBinaryIndex = 0;  // the integers count from 1

uint32_t integerOf(const MatchingSearchClause& clause) {
  return static_cast<uint32_t>(clause.getInteger());
}

ByteView binaryOf(const MatchingSearchClause& clause) {
  return ByteView(clause.value).first(sizeof(SearchValues::binary));
}

// The clauses as the server takes them.
struct Conditions {
  int32_t add(const MatchingSearchClause& clause, uint32_t index) {
    const auto comparison = static_cast<matching::Operator>(
        saturated<uint8_t>(static_cast<uint32_t>(clause.comparison)));
    if (index == kBinaryIndex) {
      binary = {comparison, {matching::kSearchBinary, binaryOf(clause)}};
      numBinaries = 1;
      return kOk;
    }
    RETURN_IF_FAILED(
        require(numIntegers < integers.size(),
                QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_MORE_THAN_8_INTEGER_SEARCH_ATTRIBUTES_PROVIDED));
    const auto id = static_cast<uint16_t>(matching::kFirstSearchInteger + index - 1);
    integers[numIntegers++] = {comparison, {id, integerOf(clause)}};
    return kOk;
  }

  std::array<matching::Condition<matching::IntegerAttribute>, matching::kNumSearchIntegers>
      integers;
  size_t numIntegers = 0;
  matching::Condition<matching::BinaryAttribute> binary;
  size_t numBinaries = 0;
};

matching::SearchRoomsRequest pageOf(const Search& request) {
  matching::SearchRoomsRequest record{
      .options = flagIf(request.searchOption08, matching::kSearchOption08),
      .firstResult = static_cast<uint32_t>(request.offset),
      .maxResults = request.pageSize,
      .flagFilter = matching::kFlagHidden | matching::kFlagFull | matching::kFlagClosed,
      .attributeIds = kListedIds};
  if (request.joinFirstFound) {
    record.firstResult = 1;
    record.maxResults = 1;
  } else if (request.searchWithoutOffset) {
    record.options |= matching::kSearchWithoutOffset;
    record.firstResult = 0;
  }
  return record;
}

bool satisfies(std::strong_ordering order, Operator comparison) {
  switch (comparison) {
    case Operator::kEqual:
    case Operator::kNotEqual:
      return std::is_eq(order) == (comparison == Operator::kEqual);
    case Operator::kLess:
    case Operator::kGreaterOrEqual:
      return std::is_lt(order) == (comparison == Operator::kLess);
    case Operator::kGreater:
    case Operator::kLessOrEqual:
      return std::is_gt(order) == (comparison == Operator::kGreater);
    default:
      return false;
  }
}

// --- Whose rooms to search ---

template <class Users, class AccountIdOf>
int32_t takeAccountIds(const Users& users, AccountIdOf accountIdOf, PoolArray<uint64_t>& ids) {
  RETURN_IF_FAILED(ids.allocate(std::min(users.size(), Search::kMaxUsers)));
  std::transform(users.begin(), users.begin() + ids.size(), ids.begin(), accountIdOf);
  return kOk;
}

int32_t readFriends(const Caller& caller, PoolArray<uint64_t>& accountIds) {
  FriendsGetFriendsRequest request;
  request.mode = FriendsGetFriendsRequest::Mode::kInContext;
  request.limit = Search::kMaxUsers;
  Response<FriendList> response;
  RETURN_IF_FAILED(runInternalRequest(caller, request, response).code);
  return takeAccountIds(
      response.get()->friends, [](const Friend& each) { return each.profile.user.accountId; },
      accountIds);
}

int32_t readPlayedWith(const Caller& caller, PoolArray<uint64_t>& accountIds) {
  ActivityFeedGetPlayedWithRequest request;
  Response<ActivityFeedPlayedWithStories> response;
  RETURN_IF_FAILED(runInternalRequest(caller, request, response).code);
  const auto& stories = response.get()->stories;
  if (stories.empty()) {
    return kOk;
  }
  const auto oldest =
      std::ranges::min_element(stories, {}, [](const auto& story) { return textOf(story.date); });
  return takeAccountIds(
      oldest->users, [](const ActivityFeedUser& each) { return each.user.accountId; }, accountIds);
}

int32_t readUsers(const Search& request, const Caller& caller, PoolArray<uint64_t>& accountIds) {
  switch (request.scope) {
    case Search::Scope::kFriends:
      return readFriends(caller, accountIds);
    case Search::Scope::kPlayedWith:
      return readPlayedWith(caller, accountIds);
    case Search::Scope::kUsers:
      return accountIds.assign(request.users, request.numUsers);
    default:
      return kOk;
  }
}

// --- The rooms that were found ---

// Marks the owner among the members, or appends them.
int32_t addOwner(const matching::User& owner, OwnedArray<MatchingMember>& members) {
  MatchingMember* member = std::ranges::find(
      members, owner.accountId, [](const MatchingMember& each) { return each.user.accountId; });
  if (member == members.end()) {
    OwnedArray<MatchingMember> grown;
    RETURN_IF_FAILED(grown.allocate(members.size() + 1));
    member = std::ranges::move(members, grown.begin()).out;
    member->user = identityOf(owner);
    members = std::move(grown);
  }
  member->isOwner = true;
  return kOk;
}

int32_t readListedRoom(const matching::ListedRoom& listed, MatchingRoom& room) {
  readRoomData(listed.room, room);
  RETURN_IF_FAILED(
      MatchingAttributeTable::getInstance().toAttributes(listed, room.attributes, room.roomName));
  return addOwner(listed.owner, room.members);
}

}  // namespace

int32_t MatchingService::searchRooms(const Search& request, MatchingRooms& found,
                                     RequestMessage& message) {
  RETURN_IF_FAILED(requireConfiguration());
  RETURN_IF_FAILED(table().validateSearchClauses({request.clauses, request.numClauses}));
  const Caller caller = Caller::of(message);
  ScopeGuard dropPartialResult([&] { found.reset(); });
  RETURN_IF_FAILED(request.scope == Search::Scope::kServer
                       ? searchServer(request, caller, found)
                       : searchRoomsOfUsers(request, caller, found));
  dropPartialResult.dismiss();

  if (!found.rooms.empty()) {
    return request.joinFirstFound ? joinFirstRoom(caller, found) : kOk;
  }
  return request.createRequest != nullptr ? createInstead(*request.createRequest, caller, found)
                                          : kOk;
}

int32_t MatchingService::joinFirstRoom(const Caller& caller, MatchingRooms& found) {
  RETURN_IF_FAILED(requireNobodyInRoom());
  MatchingJoinRoomRequest join;
  join.roomId = found.rooms[0].roomId;
  join.joinAllLocalUsers = found.rooms[0].joinAllLocalUsers;
  join.ignoreBlockedUsers = found.rooms[0].platformFlag25Clear;
  RETURN_IF_FAILED(found.rooms.allocate(1));
  return joinCheckedRoom(join, {caller, join.joinAllLocalUsers, found.rooms[0]});
}

// The creation runs for the searching user, whichever its own header names. The room that it is
// to fill is in the payload before the creation's own checks run, and stays there if they fail.
int32_t MatchingService::createInstead(const MatchingCreateRoomRequest& request,
                                       const Caller& caller, MatchingRooms& found) {
  RETURN_IF_FAILED(requireNobodyInRoom());
  RETURN_IF_FAILED(found.rooms.allocate(1));
  RoomName name;
  RETURN_IF_FAILED(checkCreation(request, caller, name));
  return createCheckedRoom(request, name, {caller, request.joinAllLocalUsers, found.rooms[0]});
}

// --- At the server ---

int32_t MatchingService::searchServer(const Search& request, const Caller& caller,
                                      MatchingRooms& found) {
  matching::SearchRoomsRequest record = pageOf(request);
  RETURN_IF_FAILED(findWorldId(caller, request.worldNumber, &record.worldId));
  Conditions conditions;
  for (const MatchingSearchClause& clause : Clauses(request.clauses, request.numClauses)) {
    uint32_t index = 0;
    RETURN_IF_FAILED(table().getSearchAttributeIndex(clause.name, &index));
    RETURN_IF_FAILED(conditions.add(clause, index));
  }
  record.integerConditions = {conditions.integers.data(), conditions.numIntegers};
  if (conditions.numBinaries != 0) {
    record.binaryConditions = {&conditions.binary, conditions.numBinaries};
  }
  const uint16_t contextId = contextOf(caller.userId);
  return WaitContext("ZulToolkit2Search", contextId, caller.status())
      .issueAndWait(matching::searchRooms, record,
                    [&](ListedRooms listed) { return onSearchReply(listed, contextId, found); });
}

int32_t MatchingService::onSearchReply(ListedRooms listed, uint16_t contextId,
                                       MatchingRooms& found) {
  RETURN_IF_FAILED(found.rooms.allocate(listed.count));
  for (uint64_t index = 0; index < listed.count; ++index) {
    found.rooms[index].contextId = contextId;
    RETURN_IF_FAILED(readListedRoom(listed.items[index], found.rooms[index]));
  }
  return kOk;
}

// --- Through users ---

int32_t MatchingService::searchRoomsOfUsers(const Search& request, const Caller& caller,
                                            MatchingRooms& found) {
  PoolArray<uint64_t> accountIds;
  RETURN_IF_FAILED(readUsers(request, caller, accountIds));
  PoolArray<LocationEntry> entries;
  if (!accountIds.empty()) {
    RETURN_IF_FAILED(
        getUserInfoList(caller.userId, accountIds, {request.clauses, request.numClauses}, entries));
  }
  if (entries.empty()) {
    return kOk;
  }
  const uint16_t contextId = contextOf(caller.userId);
  RETURN_IF_FAILED(groupByRoom(entries, contextId, found));

  PoolArray<uint64_t> roomIds;
  RETURN_IF_FAILED(roomIds.allocate(found.numRooms()));
  std::ranges::transform(found.rooms, roomIds.begin(), &MatchingRoom::roomId);
  return WaitContext("ZulToolkit2GetExtAttrs", contextId, caller.status())
      .issueAndWait(matching::getRoomsExternal, {roomIds, kListedIds},
                    [&](ListedRooms listed) { return onGetExtAttrsOfUsersReply(listed, found); });
}

int32_t MatchingService::getUserInfoList(int32_t userId, std::span<const uint64_t> accountIds,
                                         Clauses clauses, PoolArray<LocationEntry>& entries) {
  const uint16_t attributeIds[] = {matching::kUserInfo};
  return WaitContext("ZulToolkit2GetUserInfoList", contextOf(userId), nullptr)
      .issueAndWait(
          matching::getUserInfoList, {serverOf(userId), accountIds, attributeIds},
          [&](const auto& users) { return onGetUserInfoListReply(users, clauses, entries); });
}

int32_t MatchingService::onGetUserInfoListReply(matching::List<matching::UserInfo> users,
                                                Clauses clauses,
                                                PoolArray<LocationEntry>& entries) {
  RETURN_IF_FAILED(entries.allocate(users.count));
  uint64_t matched = 0;
  for (const matching::UserInfo& user : users) {
    if (user.attributes.count != 1 || user.locationKind != matching::LocationKind::kRoom ||
        user.locations.count != 1) {
      continue;
    }
    const auto info = MatchingUserInfo::readFrom(valueOf(user.attributes, matching::kUserInfo));
    if (info.listed != 0 && matchesSearchClauses(clauses, info)) {
      const matching::Location& place = *user.locations.items;
      entries[matched++] = {place.roomId, identityOf(user.user), place.worldId, place.serverId};
    }
  }
  entries.truncate(matched);
  return kOk;
}

bool MatchingService::matchesSearchClauses(Clauses clauses, const MatchingUserInfo& info) {
  return std::ranges::all_of(clauses, [&](const MatchingSearchClause& clause) {
    uint32_t index = 0;
    if (table().getSearchAttributeIndex(clause.name, &index) < 0) {
      return false;
    }
    if (index != kBinaryIndex) {
      return satisfies(info.search.integers[index - 1] <=> integerOf(clause), clause.comparison);
    }
    const bool equal = std::ranges::equal(info.search.binary, binaryOf(clause));
    return clause.comparison == (equal ? Operator::kEqual : Operator::kNotEqual);
  });
}

// The rooms come in the order in which they first appear.
int32_t MatchingService::groupByRoom(std::span<const LocationEntry> entries, uint16_t contextId,
                                     MatchingRooms& found) {
  const auto isFirstOfItsRoom = [&](const LocationEntry& entry) {
    return &*std::ranges::find(entries, entry.roomId, &LocationEntry::roomId) == &entry;
  };
  RETURN_IF_FAILED(found.rooms.allocate(std::ranges::count_if(entries, isFirstOfItsRoom)));
  MatchingRoom* nextRoom = found.rooms.data();
  for (const LocationEntry& first : entries) {
    if (!isFirstOfItsRoom(first)) {
      continue;
    }
    MatchingRoom& room = *nextRoom++;
    room.contextId = contextId;
    room.serverId = first.serverId;
    room.worldId = first.worldId;
    room.roomId = first.roomId;
    RETURN_IF_FAILED(
        room.members.allocate(std::ranges::count(entries, room.roomId, &LocationEntry::roomId)));
    MatchingMember* nextMember = room.members.data();
    for (const LocationEntry& entry : entries) {
      if (entry.roomId == room.roomId) {
        nextMember++->user = entry.user;
      }
    }
  }
  return kOk;
}

int32_t MatchingService::onGetExtAttrsOfUsersReply(ListedRooms listed, MatchingRooms& found) {
  for (const matching::ListedRoom& each : listed) {
    MatchingRoom* room = std::ranges::find(found.rooms, each.room.roomId, &MatchingRoom::roomId);
    if (room != found.rooms.end()) {
      RETURN_IF_FAILED(readListedRoom(each, *room));
    }
  }
  return kOk;
}

}  // namespace qev::toolkit::zul
