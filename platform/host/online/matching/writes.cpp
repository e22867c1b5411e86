// The requests that change something at the server, and the rules that they have to obey.
#include <algorithm>
#include <bit>

#include "exchange.h"

namespace qev::inline platform::matching {
namespace {

using host::Room;
using host::RoomMember;
using host::rooms::Exchange;
using host::rooms::findLocalMember;
using host::rooms::findMember;
using host::rooms::require;
using host::rooms::runRequest;

// The binary attributes that one list of a request may hold.
struct AttributeKind {
  // Both ends of the range are allowed, so a kind with a single id names it twice.
  uint16_t firstId;
  uint16_t lastId;
  // Compared with value.count, and inclusive: for kSearchKind a count of 64 passes and 65 fails.
  size_t maxSize;
};

constexpr AttributeKind kSearchKind{kSearchBinary, kSearchBinary, 64};
constexpr AttributeKind kExternalKind{kExternal1, kExternal2, 256};
constexpr AttributeKind kInternalKind{kInternal1, kInternal2, 256};
constexpr AttributeKind kMemberKind{kMemberInternal, kMemberInternal, 64};
constexpr AttributeKind kUserKind{kUserInfo, kUserInfo, 128};

// Writes to `values` as it goes, so a bad entry leaves the ones before it in place. Callers
// therefore read into something that is not yet part of the server's state and drop it on failure.
// If an id occurs twice, the later value wins.
int32_t read(List<BinaryAttribute> attributes, AttributeKind kind, host::AttributeValues& values) {
  for (const auto& [id, value] : attributes) {
    QEV_HOST_RETURN_IF_FAILED(require(id >= kind.firstId && id <= kind.lastId));
    QEV_HOST_RETURN_IF_FAILED(require(value.count <= kind.maxSize));
    values[id].assign(value.begin(), value.end());
  }
  return 0;
}

// Serves both a new Room and a RoomChange, which only need members called `integers` and
// `binaries`. As with read, the destination may be partly filled on failure.
template <class Request, class Destination>
int32_t readExternalData(const Request& request, Destination& destination) {
  for (const auto& [id, value] : request.searchIntegers) {
    // Here the upper end is excluded: kSearchBinary is the first id past the integers and belongs
    // to the binary list read next.
    QEV_HOST_RETURN_IF_FAILED(require(id >= kFirstSearchInteger && id < kSearchBinary));
    destination.integers[id] = value;
  }
  QEV_HOST_RETURN_IF_FAILED(read(request.searchBinaries, kSearchKind, destination.binaries));
  return read(request.externalAttributes, kExternalKind, destination.binaries);
}

// Null becomes an empty optional, meaning no password, which differs from any password that is
// given.
std::optional<host::RoomPassword> passwordOf(const char* bytes) {
  if (bytes == nullptr) {
    return std::nullopt;
  }
  host::RoomPassword password;
  // Copies a fixed number of bytes and looks for no terminator, so the caller's buffer must be at
  // least as long as a RoomPassword.
  std::copy_n(bytes, password.size(), password.begin());
  return password;
}

int32_t check(const OptionData& option) { return require(option.length <= kMaxOptionDataSize); }

int32_t check(const SignalingOption& option) {
  // Relies on the order of the enumeration. A type added after kStar is refused until this bound
  // moves.
  return require(option.type <= SignalingType::kStar);
}

// The client and, with kFlagAllLocalUsers, the other local users after it.
template <class Request>
int32_t gatherNewcomers(const Exchange& exchange, const Request& request,
                        std::vector<RoomMember>& newcomers) {
  RoomMember first{.account = exchange.client.account, .contextId = exchange.client.contextId};
  QEV_HOST_RETURN_IF_FAILED(read(request.memberAttributes, kMemberKind, first.attributes));
  // The requesting client has to stay in front: admit returns the id of the first newcomer, which
  // becomes the caller's own id and, in a new room, the owner's.
  newcomers = {first};
  for (const auto& [contextId, account] : host::rooms::allClients()) {
    // The comparison keeps the requesting client from being added twice. The others get a copy of
    // its member attributes, because the request carries only one set.
    if ((request.flags & kFlagAllLocalUsers) != 0 && contextId != first.contextId) {
      newcomers.push_back(
          {.account = account, .attributes = first.attributes, .contextId = contextId});
    }
  }
  return 0;
}

// Judges the whole group: if one newcomer is refused, nobody joins. The order of the checks
// decides which error is returned when several apply, so a blocked account hears kErrorBlocked
// even if the room is also closed.
int32_t checkWelcome(Room& room, const JoinRoomRequest& request,
                     const std::vector<RoomMember>& newcomers) {
  for (const RoomMember& newcomer : newcomers) {
    QEV_HOST_RETURN_IF_FAILED(
        require(findLocalMember(room, newcomer.contextId) == nullptr, kErrorAlreadyInRoom));
    QEV_HOST_RETURN_IF_FAILED(
        require(!room.blockedAccountIds.contains(newcomer.account.accountId), kErrorBlocked));
  }
  // Blocking works in this direction too: the request may name accounts that the client does not
  // want to share a room with.
  for (const RoomMember& member : room.members) {
    const auto timesBlocked =
        std::ranges::count(request.blockedAccountIds, member.account.accountId);
    QEV_HOST_RETURN_IF_FAILED(require(timesBlocked == 0, kErrorBlocked));
  }
  QEV_HOST_RETURN_IF_FAILED(require((room.flags & kFlagClosed) == 0, kErrorRoomClosed));
  // A join without a password passes even if the room has one, and assignSlots then keeps it out
  // of the reserved slots. A password given for a room that has none compares unequal to the empty
  // optional and is refused.
  return require(request.password == nullptr || passwordOf(request.password) == room.password,
                 kErrorWrongPassword);
}

// The password opens the reserved slots, which are then taken first.
int32_t assignSlots(const Room& room, bool hasPassword, std::vector<RoomMember>& newcomers) {
  // The counts are signed, so that the subtractions below can go under zero instead of wrapping
  // around.
  const int64_t reserved = std::popcount(room.reservedSlotMask);
  const int64_t reservedTaken = std::ranges::count(room.members, true, &RoomMember::inReservedSlot);
  // setRoomInternal can shrink the mask after slots were taken. With 3 taken and 1 still reserved
  // the difference is -2, which counts as none free.
  int64_t reservedFree = std::max<int64_t>(reserved - reservedTaken, 0);
  int64_t free = room.maxMembers - std::ssize(room.members);
  for (RoomMember& newcomer : newcomers) {
    newcomer.inReservedSlot = hasPassword && reservedFree > 0;
    reservedFree -= newcomer.inReservedSlot ? 1 : 0;
    // Without a password the free reserved slots must be left over. Take 4 slots, 2 of them
    // reserved, and 1 ordinary member: free starts at 3, the first newcomer brings it to 2 and
    // fits, the second brings it to 1 and gets kErrorRoomFull. With a password three newcomers
    // fit, the first two of them in reserved slots.
    const int64_t mustStayFree = hasPassword ? 0 : reservedFree;
    QEV_HOST_RETURN_IF_FAILED(require(--free >= mustStayFree, kErrorRoomFull));
  }
  return 0;
}

// Fills a room that the server does not hold yet, so returning halfway leaves nothing to undo.
int32_t describeRoom(const CreateJoinRoomRequest& request, Room& room) {
  QEV_HOST_RETURN_IF_FAILED(require(request.maxMembers >= 1 && request.maxMembers <= kMaxMembers));
  room.worldId = request.worldId;
  room.maxMembers = request.maxMembers;
  room.flags = request.flags;
  room.password = passwordOf(request.password);
  // A null mask means that no slots are reserved.
  room.reservedSlotMask = request.reservedSlotMask != nullptr ? *request.reservedSlotMask : 0;
  room.blockedAccountIds.insert(request.blockedAccountIds.begin(), request.blockedAccountIds.end());
  // Without a signaling option the room keeps the type that a new Room starts with.
  if (request.signaling != nullptr) {
    QEV_HOST_RETURN_IF_FAILED(check(*request.signaling));
    room.signalingType = request.signaling->type;
  }
  QEV_HOST_RETURN_IF_FAILED(readExternalData(request, room));
  return read(request.internalAttributes, kInternalKind, room.binaries);
}

// A request that only a member of its room may make.
template <class Request, class Serve>
int32_t runInRoom(const char* name, uint16_t contextId, const Request* request,
                  const RequestOption* option, uint32_t* requestId, Serve serve) {
  // Looks up the room and the caller's place in it, so that `serve` gets the server, the room and
  // the caller's member id and can start with its own checks.
  return runRequest({name, contextId, request, option, requestId}, [&](Exchange& exchange) {
    Room* room = nullptr;
    QEV_HOST_RETURN_IF_FAILED(exchange.findOwnRoom(request->roomId, &room));
    // The member is dereferenced without a check, which relies on findOwnRoom failing for a client
    // that is not in the room.
    return serve(exchange.server, *room, findLocalMember(*room, contextId)->memberId);
  });
}

// Both kinds of message take this path; isChat only selects the event that deliver raises.
int32_t send(const char* name, bool isChat, uint16_t contextId, const SendMessageRequest* request,
             const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto& server, Room& room, uint16_t ownId) {
    QEV_HOST_RETURN_IF_FAILED(require(request->data.count <= kMaxMessageSize));
    host::SentRoomMessage message{.senderId = ownId,
                                  .isChat = isChat,
                                  .castType = request->castType,
                                  .data = {request->data.begin(), request->data.end()}};
    // castType says which field of the target is read. For the types not handled here the list
    // stays empty, which deliver ignores for kAll.
    if (request->castType == CastType::kOne) {
      message.recipientIds = {request->target.memberId};
    } else if (request->castType == CastType::kList) {
      const List<uint16_t> memberIds = request->target.memberIds;
      message.recipientIds.assign(memberIds.begin(), memberIds.end());
    }
    // Checked in full before anything is delivered, so one unknown id means that nobody gets the
    // message.
    for (const uint16_t memberId : message.recipientIds) {
      QEV_HOST_RETURN_IF_FAILED(require(findMember(room, memberId) != nullptr, kErrorNoSuchMember));
    }
    // Delivery comes first, because the next step moves the message away.
    host::rooms::deliver(room, message);
    server.sentMessages.push_back(std::move(message));
    return 0;
  };
  return runInRoom(name, contextId, request, option, requestId, serve);
}

}  // namespace

int32_t createJoinRoom(uint16_t contextId, const CreateJoinRoomRequest* request,
                       const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    Room room;
    std::vector<RoomMember> founders;
    // All checks come before open, so a refused request neither leaves a room behind nor uses up a
    // room id.
    QEV_HOST_RETURN_IF_FAILED(describeRoom(*request, room));
    // Takes the address of the world id and may change it, so it has to run before the room is
    // moved into the server.
    QEV_HOST_RETURN_IF_FAILED(resolveWorld(exchange.server, &room.worldId));
    QEV_HOST_RETURN_IF_FAILED(gatherNewcomers(exchange, *request, founders));
    QEV_HOST_RETURN_IF_FAILED(require(founders.size() <= room.maxMembers, kErrorRoomFull));
    const Room& opened = exchange.server.open(std::move(room), std::move(founders));
    // The caller is the first founder and thus the owner, so ownerId is also its own member id.
    return exchange.answer(exchange.records.joinedRoom(opened, opened.ownerId));
  };
  return runRequest({"matching::createJoinRoom", contextId, request, option, requestId}, serve);
}

int32_t joinRoom(uint16_t contextId, const JoinRoomRequest* request, const RequestOption* option,
                 uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    QEV_HOST_RETURN_IF_FAILED(check(request->option));
    // Has to come before at(), which throws for an unknown id.
    QEV_HOST_RETURN_IF_FAILED(
        require(exchange.server.rooms.contains(request->roomId), kErrorNoSuchRoom));
    Room& room = exchange.server.rooms.at(request->roomId);
    std::vector<RoomMember> newcomers;
    QEV_HOST_RETURN_IF_FAILED(gatherNewcomers(exchange, *request, newcomers));
    QEV_HOST_RETURN_IF_FAILED(checkWelcome(room, *request, newcomers));
    // Marks reserved slots only in the local list. The room itself stays untouched until admit, so
    // a refusal up to here has no effect on it.
    QEV_HOST_RETURN_IF_FAILED(assignSlots(room, request->password != nullptr, newcomers));
    const uint16_t ownId = exchange.server.admit(room, std::move(newcomers), request->option);
    // Built after admit, so the answer lists the newcomers along with the earlier members.
    return exchange.answer(exchange.records.joinedRoom(room, ownId));
  };
  return runRequest({"matching::joinRoom", contextId, request, option, requestId}, serve);
}

int32_t leaveRoom(uint16_t contextId, const LeaveRoomRequest* request, const RequestOption* option,
                  uint32_t* requestId) {
  const auto serve = [&](auto& server, Room& room, uint16_t ownId) {
    QEV_HOST_RETURN_IF_FAILED(check(request->option));
    // May end the room, so `room` must not be used after this call.
    server.remove(room, ownId, {kCauseLeave, request->option});
    return 0;
  };
  return runInRoom("matching::leaveRoom", contextId, request, option, requestId, serve);
}

int32_t kickMember(uint16_t contextId, const KickMemberRequest* request,
                   const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto& server, Room& room, uint16_t ownId) {
    QEV_HOST_RETURN_IF_FAILED(check(request->option));
    QEV_HOST_RETURN_IF_FAILED(require(ownId == room.ownerId, kErrorNotOwner));
    // Points into the room's member list and is dead once kick has run.
    const RoomMember* member = findMember(room, request->memberId);
    QEV_HOST_RETURN_IF_FAILED(require(member != nullptr, kErrorNoSuchMember));
    // Has to be done before the kick, which removes the member and with it the account id.
    // checkWelcome looks at this set on later joins.
    if (request->block) {
      room.blockedAccountIds.insert(member->account.accountId);
    }
    server.kick(room, request->memberId, request->option);
    return 0;
  };
  return runInRoom("matching::kickMember", contextId, request, option, requestId, serve);
}

int32_t sendRoomMessage(uint16_t contextId, const SendMessageRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  return send("matching::sendRoomMessage", /*isChat=*/false, contextId, request, option, requestId);
}

int32_t sendChatMessage(uint16_t contextId, const SendMessageRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  return send("matching::sendChatMessage", /*isChat=*/true, contextId, request, option, requestId);
}

int32_t setRoomInternal(uint16_t contextId, const SetRoomInternalRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto&, Room& room, uint16_t) {
    // Collects everything first and applies it in one changeRoom call, so a bad mask or attribute
    // changes nothing and a good request raises at most one event per member.
    host::RoomChange change{.flagFilter = request->flagFilter, .flags = request->flags};
    if (request->reservedSlotMask != nullptr) {
      change.reservedSlotMask = *request->reservedSlotMask;
      // Counts the reserved slots, not the value of the mask: with maxMembers 4, a mask with 5
      // bits set is refused. A null mask skips this and keeps the present one.
      QEV_HOST_RETURN_IF_FAILED(
          require(std::popcount(*change.reservedSlotMask) <= room.maxMembers));
    }
    QEV_HOST_RETURN_IF_FAILED(read(request->attributes, kInternalKind, change.binaries));
    host::rooms::changeRoom(room, change);
    return 0;
  };
  return runInRoom("matching::setRoomInternal", contextId, request, option, requestId, serve);
}

int32_t setRoomExternal(uint16_t contextId, const SetRoomExternalRequest* request,
                        const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto&, Room& room, uint16_t) {
    host::RoomChange change;
    // Three lists are read into one change, so a bad entry in the last of them also keeps the
    // first two out of the room.
    QEV_HOST_RETURN_IF_FAILED(readExternalData(*request, change));
    host::rooms::changeRoom(room, change);
    return 0;
  };
  return runInRoom("matching::setRoomExternal", contextId, request, option, requestId, serve);
}

int32_t setMemberData(uint16_t contextId, const SetMemberDataRequest* request,
                      const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto&, Room& room, uint16_t) {
    RoomMember* member = findMember(room, request->memberId);
    QEV_HOST_RETURN_IF_FAILED(require(member != nullptr, kErrorNoSuchMember));
    // Read into a local map because read may stop halfway. Writing straight to the member could
    // leave some attributes changed without an event.
    host::AttributeValues values;
    QEV_HOST_RETURN_IF_FAILED(read(request->attributes, kMemberKind, values));
    host::rooms::changeMember(room, *member, values);
    return 0;
  };
  return runInRoom("matching::setMemberData", contextId, request, option, requestId, serve);
}

int32_t setSignalingOption(uint16_t contextId, const SetSignalingOptionRequest* request,
                           const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](auto&, Room& room, uint16_t) {
    QEV_HOST_RETURN_IF_FAILED(check(request->option));
    // Also affects later joins and leaves: with kNone, tellOfConnection posts nothing for them.
    host::rooms::changeSignalingType(room, request->option.type);
    return 0;
  };
  return runInRoom("matching::setSignalingOption", contextId, request, option, requestId, serve);
}

// Belongs to no room, so it goes straight to runRequest and not through runInRoom.
int32_t setUserInfo(uint16_t contextId, const SetUserInfoRequest* request,
                    const RequestOption* option, uint32_t* requestId) {
  const auto serve = [&](Exchange& exchange) {
    QEV_HOST_RETURN_IF_FAILED(require(request->serverId == host::kRoomServerId));
    host::rooms::KnownUser user{exchange.client.account, {}};
    QEV_HOST_RETURN_IF_FAILED(read(request->attributes, kUserKind, user.attributes));
    // Replaces the whole entry, so an attribute set by an earlier call and missing from this one
    // is gone.
    exchange.server.users[user.account.accountId] = user;
    return 0;
  };
  return runRequest({"matching::setUserInfo", contextId, request, option, requestId}, serve);
}

}  // namespace qev::inline platform::matching
