// The five kinds of change to a room. Attributes are composed in the working area, and reach the
// room area only once the server has taken them.
#include <algorithm>

#include "core/text.h"
#include "qev/platform/online_manager.h"
#include "services/matching/bound_session.h"
#include "services/matching/matching_service.h"
#include "services/matching/platform_records.h"
#include "services/matching/wait_context.h"

namespace qev::toolkit::zul {
namespace {

using Change = MatchingSetRoomInfoRequest;
using Area = MatchingAttributeTable::Area;
using Attributes = MatchingAttributeTable::Attributes;
using UpdateType = SessionUpdateRequest::UpdateType;
using LockFlag = SessionInfoUpdate::LockFlag;

// flagFilter names the bits this request changes and flags gives their new state. kUnchanged
// touches neither. With meansSet at kNo the sense turns round: kYes puts the bit in the filter and
// leaves it clear, kNo sets it in both.
void setFlag(matching::SetRoomInternalRequest& record, uint32_t flag, TriState wanted,
             TriState meansSet = TriState::kYes) {
  record.flagFilter |= flagIf(wanted != TriState::kUnchanged, flag);
  record.flags |= flagIf(wanted == meansSet, flag);
}

// kNo is sent even when it is no change.
bool hasToSend(TriState wanted, uint8_t current) {
  return wanted != TriState::kUnchanged && static_cast<uint32_t>(wanted) != current;
}

uint8_t flagAfter(TriState wanted, uint8_t current) {
  return wanted == TriState::kUnchanged ? current : wanted == TriState::kYes;
}

// The writes of one request, by a user who is in the room.
class RoomWriter {
 public:
  RoomWriter(const Caller& caller, uint16_t contextId, uint64_t roomId)
      : caller_(caller), contextId_(contextId), roomId_(roomId) {}

  int32_t setMemberInfo(const Change::MemberInfo& info);
  int32_t setExternalInfo(const Change::ExternalInfo& info);
  int32_t setInternalInfo(const Change::InternalInfo& info);
  int32_t setSessionInfo(const Change::SessionInfo& info);
  int32_t setTopology(RoomTopology topology);

 private:
  // Record is deduced from the operation, which is what lets callers pass a braced list for the
  // record.
  template <class Record>
  int32_t write(const char* label, matching::Operation<Record>* operation, const Record& record) {
    return WaitContext(label, contextId_, caller_.status()).issueAndWait(operation, record);
  }

  int32_t updateSession(UpdateType type, SessionUpdateRequest& update) {
    return bound_session::update(caller_, header_.sessionId, type, update);
  }

  int32_t writeInternalInfo(const Change::InternalInfo& info);
  int32_t requirePassword();
  int32_t lockSession();
  int32_t updateSessionInfo(const Change::SessionInfo& info);
  int32_t announceSessionFlags(const Change::SessionInfo& info);

  // table_ has to be declared before header_, which is initialised from it. header_ is a
  // reference, so writing to it changes the shared table.
  MatchingAttributeTable& table_ = MatchingAttributeTable::getInstance();
  BoundSessionHeader& header_ = table_.sessionHeader;
  const Caller caller_;
  const uint16_t contextId_;
  const uint64_t roomId_;
};

int32_t RoomWriter::setMemberInfo(const Change::MemberInfo& info) {
  const Attributes attributes(info.attributes, info.numAttributes);
  RETURN_IF_FAILED(table_.validateAttributes(attributes, matching::kMemberInternal));
  // The block is sent whole, so it must start from the member's current values. Otherwise
  // attributes the request leaves out would go out with whatever an earlier, perhaps failed, write
  // left in the working area.
  table_.copyRoomValuesToWorking();
  table_.applyAttributes(attributes, Area::kWorking, info.memberId);
  MemberBlock value{};
  table_.getValue(matching::kMemberInternal, value, Area::kWorking, info.memberId);

  const matching::BinaryAttribute written[] = {{matching::kMemberInternal, value}};
  RETURN_IF_FAILED(write("ZulToolkit2SetMemberInfo", matching::setMemberData,
                         {roomId_, info.memberId, written}));
  table_.applyAttributes(attributes, Area::kRoom, info.memberId);
  return kOk;
}

int32_t RoomWriter::setExternalInfo(const Change::ExternalInfo& info) {
  const Attributes external(info.externalAttributes, info.numExternalAttributes);
  const Attributes search(info.searchAttributes, info.numSearchAttributes);
  // Both lists are checked before either is applied, so one bad entry stops the request with the
  // table untouched.
  RETURN_IF_FAILED(table_.validateAttributes(external, matching::kExternal1));
  RETURN_IF_FAILED(table_.validateAttributes(search, matching::kSearchBinary));
  table_.copyRoomValuesToWorking();
  table_.applyAttributes(external, Area::kWorking);
  table_.applyAttributes(search, Area::kWorking);

  const AttributeLists lists(table_.valuesToWrite());
  RETURN_IF_FAILED(write("ZulToolkit2SetRoomExternal", matching::setRoomExternal,
                         {roomId_, lists.searchIntegers, lists.searchBinary, lists.external}));
  table_.applyAttributes(search, Area::kRoom);
  table_.applyAttributes(external, Area::kRoom);
  return kOk;
}

int32_t RoomWriter::setInternalInfo(const Change::InternalInfo& info) {
  const Attributes attributes(info.attributes, info.numAttributes);
  RETURN_IF_FAILED(table_.validateAttributes(attributes, matching::kInternal1));
  table_.copyRoomValuesToWorking();
  table_.applyAttributes(attributes, Area::kWorking);

  const bool closes = info.platformFlag30 == TriState::kYes;
  // The guard takes its copy of sessionJoinable here, ahead of the change below; created after it,
  // the guard would restore 0. It puts the flag back if the write fails, and dismiss() after a
  // successful write lets the 0 stand.
  ScopeGuard reopen(
      [this, joinable = header_.sessionJoinable] { header_.sessionJoinable = joinable; });
  if (closes) {
    header_.sessionJoinable = 0;
  }
  RETURN_IF_FAILED(writeInternalInfo(info));
  reopen.dismiss();
  table_.applyAttributes(attributes, Area::kRoom);
  // Comes last: the room change stands even if locking the session fails and its error is
  // returned.
  return closes && header_.isBound() ? lockSession() : kOk;
}

int32_t RoomWriter::writeInternalInfo(const Change::InternalInfo& info) {
  const AttributeLists lists(table_.valuesToWrite());
  matching::SetRoomInternalRequest record{.roomId = roomId_, .attributes = lists.internal};
  // A local variable because the record holds its address, which has to stay valid until the write
  // at the end.
  const uint64_t mask = firstSlots(info.reservedSlots);
  // Reserved slots need a password on the room. This is asked even when the visibility below keeps
  // the slots out of the record.
  if (info.reservedSlots != 0) {
    RETURN_IF_FAILED(requirePassword());
  }
  // A visibility outside this range leaves both the hidden flag and the slot mask out of the
  // record, so reservedSlots then changes nothing. Within it the mask is sent even for 0 reserved
  // slots.
  if (info.visibility >= RoomVisibility::kOpen &&
      info.visibility <= RoomVisibility::kReservedSlots) {
    setFlag(record, matching::kFlagHidden, triStateOf(info.visibility == RoomVisibility::kHidden));
    record.reservedSlotMask = &mask;
  }
  setFlag(record, matching::kFlag26, info.platformFlag26);
  setFlag(record, matching::kFlagClosed, info.platformFlag30);
  setFlag(record, matching::kFlagAllLocalUsers, info.joinAllLocalUsers);
  // Reversed because the field speaks of the flag being clear: platformFlag25Clear at kYes clears
  // the bit, kNo sets it.
  setFlag(record, matching::kFlag25, info.platformFlag25Clear, /*meansSet=*/TriState::kNo);
  return write("ZulToolkit2SetRoomInternal", matching::setRoomInternal, record);
}

int32_t RoomWriter::requirePassword() {
  bool present = false;
  RoomPassword password;
  RETURN_IF_FAILED(matching::getPassword(contextId_, roomId_, &present, password));
  return require(present, QEV_TOOLKIT_ZUL_V2_ERROR_NUM_RESERVED_SLOTS_MISMATCH_PASSWORD);
}

int32_t RoomWriter::lockSession() {
  if (const int32_t result = bound_session::requireService(); result < 0) {
    header_.sessionJoinable = 1;
    return result;
  }
  SessionUpdateRequest update;
  update.info.sessionLockFlag = LockFlag::kLocked;
  RETURN_IF_FAILED(updateSession(UpdateType::kInfo, update));
  return kOk;
}

// Sends the parts one after another and stops at the first failure; parts sent before it stay in
// force. The one update object is reused and still carries earlier parts, so the type passed along
// has to say which part is meant.
int32_t RoomWriter::setSessionInfo(const Change::SessionInfo& info) {
  RETURN_IF_FAILED(
      require(header_.isBound(), QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NO_SESSION_BOUND_TO_ROOM));
  RETURN_IF_FAILED(bound_session::requireService());
  SessionUpdateRequest update;
  if (info.changeableData.data != nullptr) {
    update.changeableSessionData = info.changeableData;
    RETURN_IF_FAILED(updateSession(UpdateType::kChangeableSessionData, update));
  }
  // The session is updated before the room learns of the new flags, so a refused update is not
  // announced to the members.
  RETURN_IF_FAILED(updateSessionInfo(info));
  RETURN_IF_FAILED(announceSessionFlags(info));
  if (info.sessionImage != nullptr) {
    update.sessionImage = *info.sessionImage;
    RETURN_IF_FAILED(updateSession(UpdateType::kSessionImage, update));
  }
  if (info.priority != nullptr) {
    update.priority = *info.priority;
    RETURN_IF_FAILED(updateSession(UpdateType::kPriority, update));
  }
  return kOk;
}

int32_t RoomWriter::updateSessionInfo(const Change::SessionInfo& info) {
  // True just for the first changeable data of a session. Once hasChangeableData is 1, new data
  // alone causes no info update.
  const bool hasFirstData = info.changeableData.data != nullptr && header_.hasChangeableData == 0;
  if (!hasFirstData && info.sessionPublic == TriState::kUnchanged &&
      info.sessionJoinable == TriState::kUnchanged && info.sessionStatus[0] == '\0' &&
      info.localizedSessionInfos == nullptr) {
    return kOk;
  }
  SessionUpdateRequest update;
  copyText(update.info.sessionStatus, textOf(info.sessionStatus));
  // localizedSessionInfos may be null here when another field brought the request this far.
  // numLocalizedSessionInfos must then be 0, which makes the copy do nothing.
  std::copy_n(info.localizedSessionInfos, info.numLocalizedSessionInfos,
              update.info.localizedSessionInfo);
  update.info.numLocalizedSessionInfo = info.numLocalizedSessionInfos;
  if (hasToSend(info.sessionPublic, header_.sessionPublic)) {
    const bool isPublic = info.sessionPublic == TriState::kYes;
    update.info.sessionPrivacy = isPublic ? SessionPrivacy::kPublic : SessionPrivacy::kPrivate;
  }
  if (hasToSend(info.sessionJoinable, header_.sessionJoinable)) {
    const bool isJoinable = info.sessionJoinable == TriState::kYes;
    update.info.sessionLockFlag = isJoinable ? LockFlag::kUnlocked : LockFlag::kLocked;
  }
  return updateSession(UpdateType::kInfo, update);
}

// The table keeps the old flags, so that the writer sees the change come back like any member.
int32_t RoomWriter::announceSessionFlags(const Change::SessionInfo& info) {
  // A copy and not a reference, since header_ is the table's own header. With sessionJoinable at 1
  // and kNo wanted, the copy gets 0, differs from header_ and is written. With both flags at
  // kUnchanged and no first changeable data, the two are equal and no request is sent.
  BoundSessionHeader changed = header_;
  changed.sessionPublic = flagAfter(info.sessionPublic, header_.sessionPublic);
  changed.sessionJoinable = flagAfter(info.sessionJoinable, header_.sessionJoinable);
  if (info.changeableData.data != nullptr && header_.hasChangeableData == 0) {
    changed.hasChangeableData = 1;
  }
  if (changed.hasSameFlags(header_)) {
    return kOk;
  }
  table_.copyRoomValuesToWorking();
  RoomValues values = table_.valuesToWrite();
  // The new flags travel inside the internal1 block, so they are written over the composed values
  // before the lists are built from them.
  changed.writeTo(values.internal1);
  const AttributeLists lists(values);
  return write("ZulToolkit2SetRoomSession", matching::setRoomInternal,
               {.roomId = roomId_, .attributes = lists.internal});
}

int32_t RoomWriter::setTopology(RoomTopology topology) {
  // The reverse of readSignalingType: topology 1 becomes type 0. Saturating matters for values out
  // of range: 257 less 1 is 256, which becomes 255, where a plain cast would wrap round to type 0.
  const auto type =
      static_cast<matching::SignalingType>(saturated<uint8_t>(static_cast<uint32_t>(topology) - 1));
  return write("ZulToolkit2SetTopology", matching::setSignalingOption, {roomId_, {.type = type}});
}

}  // namespace

int32_t MatchingService::setRoomInfo(const Change& request, Empty& /*payload*/,
                                     RequestMessage& message) {
  RETURN_IF_FAILED(checkRoom(request.userId, request.roomId));
  RoomWriter writer(Caller::of(message), contextOf(request.userId), request.roomId);
  switch (request.roomInfoType) {
    case Change::RoomInfoType::kMemberInfo:
      return writer.setMemberInfo(request.memberInfo);
    case Change::RoomInfoType::kExternalInfo:
      RETURN_IF_FAILED(writer.setExternalInfo(request.externalInfo));
      // Members hear of external values by a message, as kEventReaders in room_events.cpp has no
      // row for them. If the broadcast fails the request fails, though the server has already
      // taken the values.
      return broadcastExternalValues(request.roomId, message);
    case Change::RoomInfoType::kInternalInfo:
      return writer.setInternalInfo(request.internalInfo);
    case Change::RoomInfoType::kSessionInfo:
      return writer.setSessionInfo(request.sessionInfo);
    case Change::RoomInfoType::kTopology:
      return writer.setTopology(request.topology);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_INFO_TYPE;
  }
}

int32_t MatchingService::broadcastExternalValues(uint64_t roomId, RequestMessage& message) {
  MatchingSendRoomMessageRequest broadcast;
  broadcast.userId = message.request->userId;
  uint64_t accountId = 0;
  RETURN_IF_FAILED(online_manager::getAccountId(broadcast.userId, &accountId));
  broadcast.roomId = roomId;
  broadcast.size = kRoomUpdateSize;
  // Relies on the working area still holding what setExternalInfo composed, so no other change to
  // it may come between.
  writeRoomUpdate(std::span(broadcast.data).first<kRoomUpdateSize>(), accountId,
                  table().valuesToWrite());
  Empty payload;
  return sendRoomMessage(broadcast, payload, message);
}

}  // namespace qev::toolkit::zul
