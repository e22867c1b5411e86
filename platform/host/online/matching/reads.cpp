// The requests and immediate queries that only look at the server.
#include <algorithm>
#include <compare>

#include "exchange.h"

namespace qev::inline platform::matching {
namespace {

using host::Room;
using host::RoomMember;
using host::rooms::Exchange;
using host::rooms::findMember;
using host::rooms::require;
using host::rooms::runQuery;
using host::rooms::runRequest;

// `order` is the room's value against the wanted one, so with 3 in the room and 5 wanted, kLess
// holds. An operator outside the enum holds for nothing.
bool satisfies(std::strong_ordering order, Operator comparison) {
  switch (comparison) {
    case Operator::kEqual:
      return std::is_eq(order);
    case Operator::kNotEqual:
      return std::is_neq(order);
    case Operator::kLess:
      return std::is_lt(order);
    case Operator::kLessOrEqual:
      return std::is_lteq(order);
    case Operator::kGreater:
      return std::is_gt(order);
    case Operator::kGreaterOrEqual:
      return std::is_gteq(order);
  }
  return false;
}

// A value that was never written counts as zeros, and so does the tail of a short one.
bool matches(Room room, const SearchRoomsRequest& request) {
  // `room` is a copy, so the lookups and the resize below, which can add or change entries, leave
  // the server's room alone.
  const auto integerHolds = [&](const Condition<IntegerAttribute>& condition) {
    const auto& [id, wanted] = condition.attribute;
    return satisfies(room.integers[id] <=> wanted, condition.comparison);
  };
  const auto binaryHolds = [&](const Condition<BinaryAttribute>& condition) {
    const auto& [id, wanted] = condition.attribute;
    // Cuts a longer value as well as padding a short one. With two bytes wanted, a stored 1, 2, 3
    // is compared as 1, 2; with four wanted, a stored 1, 2 is compared as 1, 2, 0, 0.
    room.binaries[id].resize(wanted.count);
    const bool equal = std::ranges::equal(room.binaries[id], wanted);
    // Binary values are only tested for equality, so a condition with kLess or another ordering
    // operator fails whatever the bytes are.
    return condition.comparison == (equal ? Operator::kEqual : Operator::kNotEqual);
  };
  // The XOR marks the flags that differ and the filter keeps those the search asks about. Room
  // flags 0b0110 and wanted flags 0b0100 differ in bit 0b0010, so they match under filter 0b0100
  // but not under 0b0010. An empty condition list holds.
  return ((room.flags ^ request.flags) & request.flagFilter) == 0 &&
         std::ranges::all_of(request.integerConditions, integerHolds) &&
         std::ranges::all_of(request.binaryConditions, binaryHolds);
}

int32_t search(Exchange& exchange, const SearchRoomsRequest& request) {
  // Noted before the checks, so that lastRoomSearch() also shows a search that they refuse. The
  // copy stays in the server after the call with its lists emptied, so tests see the other fields
  // but not the conditions or attribute ids.
  SearchRoomsRequest& noted = exchange.server.lastSearch = request;
  noted.integerConditions = {};
  noted.binaryConditions = {};
  noted.attributeIds = {};

  uint32_t worldId = request.worldId;
  QEV_HOST_RETURN_IF_FAILED(resolveWorld(exchange.server, &worldId));
  // firstResult counts from 1, so 0 means no offset and has to go with kSearchWithoutOffset. An
  // offset together with that option is refused, and so is 0 without it.
  const bool hasOffset = (request.options & kSearchWithoutOffset) == 0;
  QEV_HOST_RETURN_IF_FAILED(require(hasOffset == (request.firstResult != 0)));
  std::vector<ListedRoom> page;
  uint32_t position = 0;
  for (const auto& [roomId, room] : exchange.server.rooms) {
    // The order of the tests matters: `position` advances only for matching rooms of the right
    // world. With five matches, firstResult 3 and maxResults 2, positions 1 and 2 are passed over,
    // 3 and 4 are listed, and 5 finds the page full. Without an offset, position 1 already
    // qualifies.
    if (room.worldId == worldId && matches(room, request) && ++position >= request.firstResult &&
        page.size() < request.maxResults) {
      page.push_back(exchange.records.listedRoom(room, request.attributeIds));
    }
  }
  return exchange.answer(exchange.records.keepList(page));
}

// Finds where the user is by looking through all rooms for the account. A room is listed once
// however many of its members share the account, and a user in no room gets kNone with an empty
// list.
UserInfo describeUser(Exchange& exchange, const host::rooms::KnownUser& user, List<uint16_t> ids) {
  std::vector<Location> locations;
  for (const auto& [roomId, room] : exchange.server.rooms) {
    if (std::ranges::any_of(room.members, [&](const RoomMember& member) {
          return member.account.accountId == user.account.accountId;
        })) {
      locations.push_back({host::kRoomServerId, room.worldId, roomId});
    }
  }
  return {.user = host::rooms::userOf(user.account),
          .attributes = exchange.records.attributes(user.attributes, ids),
          .locationKind = locations.empty() ? LocationKind::kNone : LocationKind::kRoom,
          .locations = exchange.records.keepList(locations)};
}

}  // namespace

int32_t getWorlds(uint16_t contextId, const GetWorldsRequest* request, const RequestOption* option,
                  uint32_t* requestId) {
  // Capturing by reference is enough in these handlers, because runRequest() calls them before it
  // returns, and only after checking `request` for null.
  const auto serve = [&](Exchange& exchange) {
    QEV_HOST_RETURN_IF_FAILED(require(request->serverId == host::kRoomServerId));
    std::vector<World> worlds;
    // A world without rooms is still listed. Two rooms with two and three members add 2 to
    // numRooms and 5 to numMembers.
    for (const uint32_t worldId : exchange.server.worldIds) {
      World& world = worlds.emplace_back(World{.worldId = worldId});
      for (const auto& [roomId, room] : exchange.server.rooms) {
        if (room.worldId == worldId) {
          ++world.numRooms;
          world.numMembers += room.members.size();
        }
      }
    }
    return exchange.answer(exchange.records.keepList(worlds));
  };
  return runRequest({"matching::getWorlds", contextId, request, option, requestId}, serve);
}

int32_t searchRooms(uint16_t contextId, const SearchRoomsRequest* request,
                    const RequestOption* option, uint32_t* requestId) {
  return runRequest({"matching::searchRooms", contextId, request, option, requestId},
                    [&](Exchange& exchange) { return search(exchange, *request); });
}

int32_t getRoomsExternal(uint16_t contextId, const GetRoomsExternalRequest* request,
                         const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    std::vector<ListedRoom> found;
    // Unknown ids are left out without an error, so the reply can be shorter than the request. It
    // follows the order of the ids and repeats a repeated one.
    for (const uint64_t roomId : request->roomIds) {
      if (const auto room = exchange.server.rooms.find(roomId);
          room != exchange.server.rooms.end()) {
        found.push_back(exchange.records.listedRoom(room->second, request->attributeIds));
      }
    }
    return exchange.answer(exchange.records.keepList(found));
  };
  return runRequest({"matching::getRoomsExternal", contextId, request, option, requestId}, serve);
}

int32_t getRoomInternal(uint16_t contextId, const GetRoomInternalRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    Room* room = nullptr;
    // Only members of the room may read these attributes; for others the completion carries
    // kErrorNotInRoom.
    QEV_HOST_RETURN_IF_FAILED(exchange.findOwnRoom(request->roomId, &room));
    return exchange.answer(exchange.records.attributes(room->binaries, request->attributeIds));
  };
  return runRequest({"matching::getRoomInternal", contextId, request, option, requestId}, serve);
}

int32_t getMemberData(uint16_t contextId, const GetMemberDataRequest* request,
                      const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    Room* room = nullptr;
    QEV_HOST_RETURN_IF_FAILED(exchange.findOwnRoom(request->roomId, &room));
    const RoomMember* member = findMember(*room, request->memberId);
    QEV_HOST_RETURN_IF_FAILED(require(member != nullptr, kErrorNoSuchMember));
    Member reply = exchange.records.member(*room, *member);
    // Replaces whatever member() put there with just the attributes asked for.
    reply.attributes = exchange.records.attributes(member->attributes, request->attributeIds);
    return exchange.answer(reply);
  };
  return runRequest({"matching::getMemberData", contextId, request, option, requestId}, serve);
}

// The room has to exist, but the caller need not be in it. The time is the same constant for every
// room.
int32_t getPingTime(uint16_t contextId, const GetPingTimeRequest* request,
                    const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    return exchange.server.rooms.contains(request->roomId) ? exchange.answer(host::kRoundTripTime)
                                                           : kErrorNoSuchRoom;
  };
  return runRequest({"matching::getPingTime", contextId, request, option, requestId}, serve);
}

int32_t getUserInfoList(uint16_t contextId, const GetUserInfoListRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    QEV_HOST_RETURN_IF_FAILED(require(request->serverId == host::kRoomServerId));
    std::vector<UserInfo> found;
    // Accounts that the server does not know are skipped, so entries have to be matched by user
    // and not by position.
    for (const uint64_t accountId : request->accountIds) {
      if (exchange.server.users.contains(accountId)) {
        found.push_back(
            describeUser(exchange, exchange.server.users.at(accountId), request->attributeIds));
      }
    }
    return exchange.answer(exchange.records.keepList(found));
  };
  return runRequest({"matching::getUserInfoList", contextId, request, option, requestId}, serve);
}

// Writes as many ids as fit: with three members, a capacity of 2 gets the first two, and one of 8
// leaves the last five entries untouched. The number written is not reported.
int32_t getMemberIds(uint16_t contextId, uint64_t roomId, uint16_t* memberIds, uint64_t capacity) {
  return runQuery("matching::getMemberIds", contextId, roomId, [&](Room& room) {
    QEV_HOST_RETURN_IF_FAILED(require(memberIds != nullptr));
    for (size_t index = 0; index < std::min(capacity, room.members.size()); ++index) {
      memberIds[index] = room.members[index].memberId;
    }
    return 0;
  });
}

// `password` is written only when the room has one, so `present` has to be read first. The buffer
// must hold the whole stored password.
int32_t getPassword(uint16_t contextId, uint64_t roomId, bool* present, char* password) {
  return runQuery("matching::getPassword", contextId, roomId, [&](Room& room) {
    QEV_HOST_RETURN_IF_FAILED(require(present != nullptr && password != nullptr));
    *present = room.password.has_value();
    if (room.password) {
      std::ranges::copy(*room.password, password);
    }
    return 0;
  });
}

int32_t getSignalingType(uint16_t contextId, uint64_t roomId, SignalingType* type) {
  return runQuery("matching::getSignalingType", contextId, roomId, [&](Room& room) {
    QEV_HOST_RETURN_IF_FAILED(require(type != nullptr));
    *type = room.signalingType;
    return 0;
  });
}

int32_t getConnectionInfo(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                          ConnectionInfoCode code, ConnectionInfo* info) {
  return runQuery("matching::getConnectionInfo", contextId, roomId, [&](Room& room) {
    QEV_HOST_RETURN_IF_FAILED(require(info != nullptr));
    QEV_HOST_RETURN_IF_FAILED(require(findMember(room, memberId) != nullptr, kErrorNoSuchMember));
    switch (code) {
      case ConnectionInfoCode::kRoundTripTime:
        *info = {.value = host::kRoundTripTime};
        return 0;
      // Members share one address and are told apart by port: member 3 is at kFirstPeerPort + 3.
      case ConnectionInfoCode::kAddress:
        *info = {host::kPeerAddress, static_cast<uint16_t>(host::kFirstPeerPort + memberId)};
        return 0;
    }
    return kErrorInvalidArgument;
  });
}

}  // namespace qev::inline platform::matching
