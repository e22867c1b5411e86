// Turns the library's events into notifications, on its thread. The attribute table is out of reach
// here, so values travel as nameless records, which room_refresh.cpp reads on the main thread.
#include <algorithm>
#include <type_traits>

#include "core/submit.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"

namespace qev::toolkit::zul {
namespace {

using matching::RoomEvent;
using Cause = RefreshRoomCause;

// The copy takes the whole of the option data, whatever its stated length. The length is capped at
// sizeof(RoomOptionData), so that a reader going by optionDataLength stays within the buffer.
void readReason(const matching::EventReason& reason, RefreshRoom& refresh) {
  refresh.eventCause = reason.cause;
  refresh.optionDataLength = std::min<uint64_t>(reason.option.length, sizeof(RoomOptionData));
  std::ranges::copy(reason.option.data, refresh.optionData);
}

// Its `size` stays 0 when there is no value.
void fillRawRecord(MatchingAttribute& record, ByteView value, size_t width) {
  // first(width) confines the copy, so width must not exceed the record's value. The reported size
  // is the width, not the number of bytes received: with a width of 64, a value of 10 bytes gives
  // size 64.
  copyPadded(std::span(record.value).first(width), value);
  record.size = value.empty() ? 0 : width;
}

int32_t addRawValue(const matching::Member& source, MatchingMember& member) {
  const ByteView value = valueOf(source.attributes, matching::kMemberInternal);
  if (!value.empty()) {
    RETURN_IF_FAILED(member.attributes.allocate(1));
    fillRawRecord(member.attributes[0], value, sizeof(MemberBlock));
  }
  return kOk;
}

// Allocates the member that the caller then fills, so it has to succeed before refresh.member is
// dereferenced.
int32_t nameMember(Cause cause, uint16_t memberId, RefreshRoom& refresh) {
  refresh.cause = cause;
  RETURN_IF_FAILED(refresh.member.allocate());
  refresh.member->memberId = memberId;
  return kOk;
}

int32_t readMemberJoined(const matching::MemberChange& change, RefreshRoom& refresh) {
  readReason(change.reason, refresh);
  RETURN_IF_FAILED(nameMember(Cause::kMemberJoined, change.member.memberId, refresh));
  *refresh.member = memberOf(change.member);
  // Has to follow the assignment, which replaces the whole member and would discard a record added
  // before it.
  return addRawValue(change.member, *refresh.member);
}

int32_t readMemberLeft(const matching::MemberChange& change, RefreshRoom& refresh) {
  readReason(change.reason, refresh);
  return nameMember(Cause::kMemberLeft, change.member.memberId, refresh);
}

int32_t readMemberData(const matching::Member& member, RefreshRoom& refresh) {
  RETURN_IF_FAILED(nameMember(Cause::kMemberAttributesChanged, member.memberId, refresh));
  return addRawValue(member, *refresh.member);
}

int32_t readOwnerChange(const matching::OwnerChange& change, RefreshRoom& refresh) {
  refresh.cause = Cause::kOwnerChanged;
  readReason(change.reason, refresh);
  refresh.oldOwnerId = change.oldOwnerId;
  refresh.newOwnerId = change.newOwnerId;
  // Without a password in the event, refresh.password keeps its initial content. Otherwise the
  // full buffer size is copied, so the source must be that long even for a shorter password.
  if (change.password != nullptr) {
    std::copy_n(change.password, sizeof(RoomPassword), refresh.password);
  }
  return kOk;
}

// The cause is a template argument so that a destroyed room and a kick can share one reader and
// still fit the plain function pointer in the table.
template <Cause kCause>
int32_t readRoomLost(const matching::RoomLost& lost, RefreshRoom& refresh) {
  refresh.cause = kCause;
  readReason(lost.reason, refresh);
  refresh.platformError = lost.error;
  return kOk;
}

int32_t readSignalingType(const matching::SignalingType& type, RefreshRoom& refresh) {
  refresh.cause = Cause::kTopologyChanged;
  // The toolkit's values lie one above the library's: type 0 becomes topology 1.
  // RoomWriter::setTopology takes the same 1 off again, so the two must change together.
  refresh.topology = static_cast<RoomTopology>(static_cast<uint32_t>(type) + 1);
  return kOk;
}

// The raw records are those of kInternalIds, in that order.
int32_t readInternalChange(const matching::InternalDataChange& change, RefreshRoom& refresh) {
  const bool hasNews = change.reportsRoomData || change.attributes.count != 0;
  RETURN_IF_FAILED(require(hasNews, QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_INTERNAL_INFO_PROVIDED));
  refresh.cause = Cause::kInternalInfoChanged;
  // A missing flag word counts as 0, because the room data branch below needs the visibility even
  // when no flags came.
  const RoomFlags flags(change.flags != nullptr ? *change.flags : 0, change.room->reservedSlots);
  // Without a flag word the four tri-states stay untouched, so that a flag not reported is not
  // mistaken for a no.
  if (change.flags != nullptr) {
    refresh.platformFlag25Clear = triStateOf(flags.platformFlag25Clear);
    refresh.joinAllLocalUsers = triStateOf(flags.joinAllLocalUsers);
    refresh.platformFlag26 = triStateOf(flags.platformFlag26);
    refresh.platformFlag29or30 = triStateOf(flags.platformFlag29or30);
    refresh.visibility = flags.visibility;
  }
  if (change.reportsRoomData) {
    refresh.reservedSlots = change.room->reservedSlots;
    refresh.visibility = flags.visibility;
  }

  const ByteView first = valueOf(change.attributes, matching::kInternal1);
  const ByteView second = valueOf(change.attributes, matching::kInternal2);
  // One present value is enough to allocate both records, because the position tells the reader
  // which id a record belongs to. With just kInternal2 in the event, record 0 has size 0 and
  // record 1 holds the value.
  if (!first.empty() || !second.empty()) {
    RETURN_IF_FAILED(refresh.attributes.allocate(std::size(kInternalIds)));
    fillRawRecord(refresh.attributes[0], first, sizeof(RoomBlock));
    fillRawRecord(refresh.attributes[1], second, sizeof(RoomBlock));
  }
  return kOk;
}

struct EventReader {
  RoomEvent event;
  int32_t (*read)(const void* data, RefreshRoom& refresh);
};

// The cast is unchecked: Data has to be the type the library sends with the event of that table
// row, and the compiler can't notice a wrong pair.
template <class Data, int32_t (*kRead)(const Data&, RefreshRoom&)>
int32_t readAs(const void* data, RefreshRoom& refresh) {
  return kRead(*static_cast<const Data*>(data), refresh);
}

// An event without a row here gives no notification.
constexpr EventReader kEventReaders[] = {
    {RoomEvent::kMemberJoined, readAs<matching::MemberChange, readMemberJoined>},
    {RoomEvent::kMemberLeft, readAs<matching::MemberChange, readMemberLeft>},
    {RoomEvent::kMemberDataChanged, readAs<matching::Member, readMemberData>},
    {RoomEvent::kOwnerChanged, readAs<matching::OwnerChange, readOwnerChange>},
    {RoomEvent::kRoomDestroyed, readAs<matching::RoomLost, readRoomLost<Cause::kRoomDestroyed>>},
    {RoomEvent::kKickedOut, readAs<matching::RoomLost, readRoomLost<Cause::kKickedOut>>},
    {RoomEvent::kInternalDataChanged, readAs<matching::InternalDataChange, readInternalChange>},
    {RoomEvent::kSignalingTypeChanged, readAs<matching::SignalingType, readSignalingType>},
};

// Both are asked for, whichever fails, and a field whose query failed stays 0. True when both
// were read.
bool readConnection(uint16_t contextId, uint64_t roomId, MatchingMember& member) {
  using Code = matching::ConnectionInfoCode;
  matching::ConnectionInfo time;
  const bool hasTime = matching::getConnectionInfo(contextId, roomId, member.memberId,
                                                   Code::kRoundTripTime, &time) >= 0;
  if (hasTime) {
    member.roundTripTime = time.value;
  }
  matching::ConnectionInfo address;
  const bool hasAddress = matching::getConnectionInfo(contextId, roomId, member.memberId,
                                                      Code::kAddress, &address) >= 0;
  if (hasAddress) {
    member.address = address.value;
    member.port = address.port;
  }
  return hasTime && hasAddress;
}

}  // namespace

// Whatever goes wrong, the event is lost: there is nobody to report to.
template <class N, class Fill>
void MatchingService::notify(uint16_t contextId, uint64_t roomId, Fill fill) {
  const Slot* slot = findSlotOfContext(contextId);
  // The user id is loaded once, so the check and the notification see the same value even if
  // another thread changes the slot meanwhile.
  const int32_t userId = slot != nullptr ? slot->userId.load() : kNoUser;
  if (userId == kNoUser) {
    return;
  }
  // The lambda holds references to the caller's locals and event data, so it has to run before
  // queueNotification returns.
  queueNotification<N>(Priority::kUrgent, [&](N& notification) {
    // A room message keeps the label of the request defaults: of the slot it takes only the user.
    if constexpr (std::is_same_v<N, RefreshRoom>) {
      notification.serviceLabel = slot->serviceLabel;
    }
    notification.async = true;
    notification.roomId = roomId;
    notification.userId = userId;
    return fill(notification);
  });
}

void MatchingService::onRoomEvent(uint16_t contextId, uint64_t roomId, RoomEvent event,
                                  const void* data, void* self) {
  const EventReader* reader = std::ranges::find(kEventReaders, event, &EventReader::event);
  if (reader == std::end(kEventReaders)) {
    // An event without a reader also cancels a pending skip, so the next internal change is
    // reported.
    skipNextInternalUpdate = false;
    return;
  }
  // exchange reads and clears the flag in one step, so setting it once swallows one internal
  // change. The other events in the table leave it alone: with the flag set, a join is still
  // reported, and the internal change after it is dropped.
  if (event == RoomEvent::kInternalDataChanged && skipNextInternalUpdate.exchange(false)) {
    return;
  }
  static_cast<MatchingService*>(self)->notify<RefreshRoom>(
      contextId, roomId, [&](RefreshRoom& refresh) { return reader->read(data, refresh); });
}

void MatchingService::onSignalingEvent(uint16_t contextId, uint64_t roomId, uint16_t memberId,
                                       matching::SignalingEvent event, int32_t error, void* self) {
  const bool isConnected = event == matching::SignalingEvent::kConnected;
  if (!isConnected && event != matching::SignalingEvent::kDisconnected) {
    return;
  }
  const auto fill = [&](RefreshRoom& refresh) {
    RETURN_IF_FAILED(nameMember(Cause::kMemberConnectionChanged, memberId, refresh));
    MatchingMember& member = *refresh.member;
    // An error counts as not connected even when the event says connected, and nothing is queried
    // then. If one of the two queries in readConnection fails, the status is
    // kConnectedWithoutInfo, but the field that was read stays in the member.
    if (!isConnected || error < 0) {
      member.connectionStatus = ConnectionStatus::kNotConnected;
    } else if (!readConnection(contextId, roomId, member)) {
      member.connectionStatus = ConnectionStatus::kConnectedWithoutInfo;
    } else {
      member.connectionStatus = ConnectionStatus::kConnected;
    }
    return kOk;
  };
  static_cast<MatchingService*>(self)->notify<RefreshRoom>(contextId, roomId, fill);
}

void MatchingService::onRoomMessage(uint16_t contextId, uint64_t roomId, uint16_t senderMemberId,
                                    matching::MessageEvent event, const matching::Message* message,
                                    void* self) {
  // Checked before queueing, so an oversized message is dropped whole instead of being cut, and
  // the copy below is bounded. A message of exactly kMaxRoomMessageSize bytes passes.
  if (message != nullptr && message->data.count > kMaxRoomMessageSize) {
    return;
  }
  const auto fill = [&](NewRoomMessage& notification) {
    notification.isChat = event == matching::MessageEvent::kChat;
    notification.senderMemberId = senderMemberId;
    if (message != nullptr) {
      std::ranges::copy(message->data, notification.data);
      notification.size = message->data.count;
      notification.messageKind = message->kind;
    }
    return kOk;
  };
  static_cast<MatchingService*>(self)->notify<NewRoomMessage>(contextId, roomId, fill);
}

}  // namespace qev::toolkit::zul
