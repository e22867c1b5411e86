// Brings the service up to date with a notification, and completes that for the game.
#include <algorithm>
#include <utility>

#include "core/main.h"
#include "core/text.h"
#include "qev/platform/online_manager.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"

namespace qev::toolkit::zul {
namespace {

using Cause = RefreshRoomCause;
using Area = MatchingAttributeTable::Area;

constexpr int32_t kNotInRoom = QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_USER_IS_NOT_IN_A_ROOM;

// Stores the member's raw value, and puts the named attributes in its place.
int32_t nameAttributesOf(MatchingMember& member, MatchingAttributeTable& table) {
  if (member.numAttributes() == 1) {
    table.setValue(matching::kMemberInternal, member.attributes[0].value, Area::kRoom,
                   member.memberId);
  }
  member.attributes.reset();
  return member.memberId != kNoMember
             ? table.collectAttributes({member.memberId}, member.attributes)
             : kOk;
}

void storeRawInternalValues(RefreshRoom& refresh, MatchingAttributeTable& table) {
  for (size_t index = 0; index < refresh.numAttributes(); ++index) {
    const MatchingAttribute& raw = refresh.attributes[index];
    if (raw.size != 0) {
      table.storeInternal({kInternalIds[index], raw.value});
    }
  }
  refresh.attributes.reset();
}

// Closing a room locks its session, which is no news of its own.
bool isSessionNews(BoundSessionHeader before, const BoundSessionHeader& after, bool isClosed) {
  if (isClosed) {
    before.sessionJoinable = after.sessionJoinable;
  }
  return !before.hasSameFlags(after);
}

void reportSession(const BoundSessionHeader& header, bool isNew, RefreshRoom& refresh) {
  refresh.cause = Cause::kSessionInfoChanged;
  if (isNew) {
    copyText(refresh.sessionId, header.sessionId);
  }
  refresh.sessionPublic = triStateOf(header.sessionPublic != 0);
  refresh.sessionJoinable = triStateOf(header.sessionJoinable != 0);
  refresh.hasChangeableData = triStateOf(header.hasChangeableData != 0);
}

int32_t reportExternalAttributes(MatchingAttributeTable& table, RefreshRoom& refresh) {
  constexpr AttributeSelection kSearch{.kind = AttributeVisibility::kSearch};
  constexpr AttributeSelection kExternal{.kind = AttributeVisibility::kExternal};
  const uint64_t numSearch = table.countAttributes(kSearch);
  RETURN_IF_FAILED(refresh.attributes.allocate(numSearch + table.countAttributes(kExternal)));
  RETURN_IF_FAILED(requireAllocated(refresh.attributes.data()));  // with none there is no news
  const std::span<MatchingAttribute> records = refresh.attributes;
  table.collectAttributes(Area::kRoom, kSearch, records.first(numSearch));
  table.collectAttributes(Area::kRoom, kExternal, records.subspan(numSearch));
  return kOk;
}

}  // namespace

int32_t MatchingService::beforeRefreshRoom(RequestMessage& message) {
  MatchingService* service = nullptr;
  RETURN_IF_FAILED(Main::getInstance().getService(&service));
  return service->processRefreshRoom(message.requestAs<RefreshRoom>());
}

int32_t MatchingService::beforeNewRoomMessage(RequestMessage& message) {
  if (!hasRoomUpdateMarker(message.requestAs<NewRoomMessage>())) {
    return kOk;
  }
  MatchingService* service = nullptr;
  RETURN_IF_FAILED(Main::getInstance().getService(&service));
  RequestPtr<NewRoomMessage> update(
      static_cast<NewRoomMessage*>(std::exchange(message.request, nullptr)));
  RequestPtr<RefreshRoom> refresh;
  RETURN_IF_FAILED(service->applyRoomUpdateMessage(std::move(update), refresh));
  message.request = refresh.release();
  return kOk;
}

int32_t MatchingService::applyRoomUpdateMessage(RequestPtr<NewRoomMessage> message,
                                                RequestPtr<RefreshRoom>& refresh) {
  const Slot* slot = findSlot(message->userId);
  RETURN_IF_FAILED(require(slot != nullptr && slot->roomId == message->roomId, kNotInRoom));
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(slot->userId, &accountId));
  const std::optional<RoomValues> values = readRoomUpdate(*message);
  RETURN_IF_FAILED(require(values.has_value(), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_DATA_SIZE));
  message.reset();
  table().storeExternal(*values);

  RequestPtr<RefreshRoom> made = makeRequest<RefreshRoom>();
  RETURN_IF_FAILED(requireAllocated(made));
  made->cause = Cause::kExternalInfoChanged;
  made->roomId = slot->roomId;
  made->userId = slot->userId;
  made->serviceLabel = slot->serviceLabel;
  RETURN_IF_FAILED(reportExternalAttributes(table(), *made));
  republishUserInfo(*slot);
  refresh = std::move(made);
  return kOk;
}

void MatchingService::republishUserInfo(const Slot& slot) {
  setUserInfo(
      slot.serverId, slot.contextId,
      {.search = table().getRoomValues(Area::kRoom).search, .listed = slot.listedInUserInfo});
}

int32_t MatchingService::processRefreshRoom(RefreshRoom& refresh) {
  const auto isElsewhere = [&](const Slot& slot) {
    return slot.isInRoom() && slot.roomId != refresh.roomId;
  };
  RETURN_IF_FAILED(
      require(isAnyoneInRoom() && std::ranges::none_of(slots_, isElsewhere), kNotInRoom));
  switch (refresh.cause) {
    case Cause::kMemberJoined:
    case Cause::kMemberAttributesChanged:
      return nameAttributesOf(*refresh.member, table());
    case Cause::kMemberLeft:
      if (refresh.member->memberId != kNoMember) {
        table().removeMember(Area::kRoom, refresh.member->memberId);
      }
      return kOk;
    case Cause::kRoomDestroyed:
    case Cause::kKickedOut:
      return processLostRoom(refresh);
    case Cause::kInternalInfoChanged:
    case Cause::kSessionInfoChanged:
      return processInternalChange(refresh);
    default:
      return kOk;
  }
}

int32_t MatchingService::processLostRoom(RefreshRoom& refresh) {
  Slot* slot = findSlot(refresh.userId);
  if (slot != nullptr) {
    leaveUnasked(*slot);
  }
  if (refresh.cause == Cause::kRoomDestroyed) {
    return require(slot != nullptr, kNotInRoom);
  }
  if (const auto other = std::ranges::find_if(slots_, &Slot::isInRoom); other != slots_.end()) {
    refresh.contextId = other->contextId;
  }
  return kOk;
}

int32_t MatchingService::processInternalChange(RefreshRoom& refresh) {
  BoundSessionHeader& header = table().sessionHeader;
  const BoundSessionHeader before = header;
  const bool isClosed = refresh.platformFlag29or30 == TriState::kYes;
  storeRawInternalValues(refresh, table());

  const bool isAboutSession = isSessionNews(before, header, isClosed);
  if (isAboutSession) {
    const Caller user{refresh.userId, refresh.serviceLabel};
    if (header.isBound() && !before.isBound() &&
        bound_session::join(user, header.sessionId).code < 0) {
      header.unbind();  // so that the next change of the session tries again
    }
    RETURN_IF_FAILED(
        require(header.isBound(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NO_SESSION_BOUND_TO_ROOM));
  }

  const bool reportsListing = refresh.visibility != RoomVisibility::kUnspecified ||
                              refresh.platformFlag29or30 != TriState::kUnchanged;
  for (Slot& slot : slots_) {
    if (reportsListing && slot.isInRoom()) {
      slot.listedInUserInfo = isFindable(refresh.visibility, isClosed);
      republishUserInfo(slot);
    }
  }

  if (isAboutSession) {
    reportSession(header, !before.isBound(), refresh);
    return kOk;
  }
  if (isClosed) {
    header.sessionJoinable = 0;
  }
  return table().collectAttributes({.kind = AttributeVisibility::kInternal}, refresh.attributes);
}

}  // namespace qev::toolkit::zul
