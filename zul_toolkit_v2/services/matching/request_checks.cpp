/*
 * Decides whether the fields of a matching request are in range and agree with one another,
 * without changing the request. A check runs a chain of conditions and returns at the first that
 * fails, so their order settles which error code a request with several mistakes gets. Small
 * helpers hold the rules that several requests share, and attribute lists go through
 * matchingValidateAttributes. A change of room information is sent by its type to the matching
 * checkInfo overload.
 */
#include "services/matching/request_checks.h"

#include <algorithm>

#include "core/text.h"
#include "services/matching/attribute_packing.h"

namespace qev::toolkit::zul {
namespace {

using Change = MatchingSetRoomInfoRequest;

// A pointer with a count, or neither.
bool isList(const void* items, uint64_t count) { return (items != nullptr) == (count != 0); }

// The limit itself is allowed. Null with size 0 passes too, so a buffer checked by this alone is
// optional.
bool isBuffer(const void* data, uint64_t size, uint64_t maxSize) {
  return isList(data, size) && size <= maxSize;
}

// Not the opposite of isList: a pointer with a count of 0 is neither absent nor a list. Testing
// isAbsent first lets a caller report "nothing given" and "given wrongly" with different codes.
bool isAbsent(const void* items, uint64_t count) { return items == nullptr && count == 0; }

int32_t requireNamed(const MatchingAttribute& attribute) {
  return require(attribute.name[0] != '\0', QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTE_NAME);
}

// The attribute must not itself be part of `others`, or it would be found as its own duplicate.
int32_t requireNotAmong(const MatchingAttribute& attribute,
                        std::span<const MatchingAttribute> others) {
  return require(findAttribute(others, attribute.name) == nullptr,
                 QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_NAMES_OF_ATTRIBUTES_MUST_BE_UNIQUE);
}

int32_t checkPriority(uint32_t priority) {
  return require(priority <= kMaxSessionPriority, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_PRIORITY);
}

// Both limits are inclusive, and the index is judged first when both are too large.
int32_t checkSeat(uint32_t index, uint32_t priority) {
  RETURN_IF_FAILED(require(index <= kMaxSessionIndex, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_INDEX));
  return checkPriority(priority);
}

int32_t checkTopology(RoomTopology topology) {
  return require(topology != RoomTopology::kUnspecified, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_TOPOLOGY);
}

int32_t checkChangeableData(const SessionChangeableData& data) {
  return require(isBuffer(data.data, data.size, SessionChangeableData::kMaxSize),
                 QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_CHANGEABLE_DATA_SIZE);
}

// Accepts an image with neither path nor data. Data whose size does not fit gets the size error;
// valid data together with a path gets the general one.
int32_t checkOptionalImage(const SessionImage& image) {
  RETURN_IF_FAILED(require(isBuffer(image.data, image.size, SessionImage::kMaxSize),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE_DATA_AND_SIZE));
  return require(image.data == nullptr || image.path[0] == '\0',
                 QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE);
}

// A path, or data of an allowed size, but not both.
bool isImage(const SessionImage& image) {
  // The first half turns away the empty image that checkOptionalImage would let through.
  return (image.path[0] != '\0' || image.data != nullptr) && checkOptionalImage(image) == kOk;
}

// Works in both directions: kReservedSlots with 0 slots fails, and so does kOpen with 2.
int32_t checkSlotsAgainst(RoomVisibility visibility, uint32_t reservedSlots) {
  return require((reservedSlots != 0) == (visibility == RoomVisibility::kReservedSlots),
                 QEV_TOOLKIT_ZUL_V2_ERROR_NUM_RESERVED_SLOTS_MISMATCH_ROOM_VISIBILITY);
}

// Joining all local users and reserving slots exclude each other; either one alone passes.
int32_t checkSlotsAgainstAllUsers(bool joinAllLocalUsers, uint32_t reservedSlots) {
  return require(!joinAllLocalUsers || reservedSlots == 0,
                 QEV_TOOLKIT_ZUL_V2_ERROR_NUM_RESERVED_SLOTS_MISMATCH_JOIN_ALL_LOCAL_USERS);
}

// Chosen over the visibility overload by the type of its first argument. Equality passes, so a
// room may reserve all its slots.
int32_t checkSlotsAgainst(uint64_t maxMembers, uint32_t reservedSlots) {
  return require(reservedSlots <= maxMembers,
                 QEV_TOOLKIT_ZUL_V2_ERROR_NUM_RESERVED_SLOTS_IS_GREATER_THAN_MAX_NUM_MEMBERS);
}

// --- The kinds of room information ---

int32_t checkInfo(const Change::MemberInfo& info) {
  RETURN_IF_FAILED(require(!isAbsent(info.attributes, info.numAttributes),
                           QEV_TOOLKIT_ZUL_V2_ERROR_NO_MEMBER_INFO_PROVIDED));
  RETURN_IF_FAILED(require(isList(info.attributes, info.numAttributes),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MEMBER_ATTRIBUTES_LIST));
  // A missing member id shares its error code with a missing attribute list.
  RETURN_IF_FAILED(require(info.memberId != 0, QEV_TOOLKIT_ZUL_V2_ERROR_NO_MEMBER_INFO_PROVIDED));
  return matchingValidateAttributes(info.numAttributes, info.attributes);
}

int32_t checkInfo(const Change::ExternalInfo& info) {
  // The names bind to the fields of ExternalInfo by position, so reordering that struct would
  // silently change what is checked here.
  const auto& [external, numExternal, search, numSearch] = info;
  RETURN_IF_FAILED(require(!isAbsent(external, numExternal) || !isAbsent(search, numSearch),
                           QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_EXTERNAL_INFO_PROVIDED));
  RETURN_IF_FAILED(require(isList(external, numExternal),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_EXTERNAL_ATTRIBUTES_LIST));
  RETURN_IF_FAILED(
      require(isList(search, numSearch), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_SEARCH_ATTRIBUTES_LIST));
  RETURN_IF_FAILED(matchingValidateAttributes(numExternal, external));
  RETURN_IF_FAILED(matchingValidateAttributes(numSearch, search));
  // Each list is already free of duplicates within itself; this finds names that occur in both.
  // Going through one list is enough, since a shared name shows up from either side.
  for (const MatchingAttribute& attribute : std::span(external, numExternal)) {
    RETURN_IF_FAILED(requireNotAmong(attribute, {search, numSearch}));
  }
  return kOk;
}

int32_t checkInfo(const Change::InternalInfo& info) {
  const bool changesNoFlag = info.platformFlag25Clear == TriState::kUnchanged &&
                             info.joinAllLocalUsers == TriState::kUnchanged &&
                             info.platformFlag26 == TriState::kUnchanged &&
                             info.platformFlag30 == TriState::kUnchanged;
  // Any single difference counts as a change, including a visibility or a slot count on its own.
  // Whether that change makes sense is left to the checks below.
  const bool changesNothing = isAbsent(info.attributes, info.numAttributes) && changesNoFlag &&
                              info.reservedSlots == 0 &&
                              info.visibility == RoomVisibility::kUnspecified;
  RETURN_IF_FAILED(
      require(!changesNothing, QEV_TOOLKIT_ZUL_V2_ERROR_NO_ROOM_INTERNAL_INFO_PROVIDED));
  RETURN_IF_FAILED(require(isList(info.attributes, info.numAttributes),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_INTERNAL_ATTRIBUTES_LIST));
  RETURN_IF_FAILED(
      checkSlotsAgainstAllUsers(info.joinAllLocalUsers == TriState::kYes, info.reservedSlots));
  // Ties the two fields together even in a partial update: 4 reserved slots with the visibility
  // left unspecified fail, although the slots alone count as a change.
  RETURN_IF_FAILED(checkSlotsAgainst(info.visibility, info.reservedSlots));
  // The bound is the largest possible room, where creating a room uses its own maxMembers.
  RETURN_IF_FAILED(checkSlotsAgainst(kMaxRoomMembers, info.reservedSlots));
  return matchingValidateAttributes(info.numAttributes, info.attributes);
}

// A size from 1 to kMaxSize counts as a change even without data, so that checkChangeableData can
// then refuse it with its own code.
bool changesSession(const Change::SessionInfo& info) {
  const auto& [data, size] = info.changeableData;
  return data != nullptr || (size != 0 && size <= SessionChangeableData::kMaxSize) ||
         info.sessionPublic != TriState::kUnchanged ||
         info.sessionJoinable != TriState::kUnchanged || info.sessionStatus[0] != '\0' ||
         info.sessionImage != nullptr || info.priority != nullptr ||
         !isAbsent(info.localizedSessionInfos, info.numLocalizedSessionInfos);
}

int32_t checkInfo(const Change::SessionInfo& info) {
  RETURN_IF_FAILED(
      require(changesSession(info), QEV_TOOLKIT_ZUL_V2_ERROR_NO_SESSION_INFO_PROVIDED));
  // Null means that the priority stays as it is, which differs from a given priority of 0.
  if (info.priority != nullptr) {
    RETURN_IF_FAILED(checkPriority(*info.priority));
  }
  RETURN_IF_FAILED(checkChangeableData(info.changeableData));
  RETURN_IF_FAILED(require(
      isBuffer(info.localizedSessionInfos, info.numLocalizedSessionInfos, kMaxLocalizedSessionInfo),
      QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_LOCALIZATIONS_LIST));
  // Uses isImage rather than checkOptionalImage: the image may be left out by a null pointer, but
  // one that is given must have content.
  return require(info.sessionImage == nullptr || isImage(*info.sessionImage),
                 QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE);
}

}  // namespace

// Requires a name on each attribute and no name twice. A pointer with a count of 0 passes here, so
// callers that object to it test isList beforehand.
int32_t matchingValidateAttributes(uint64_t count, const MatchingAttribute* attributes) {
  RETURN_IF_FAILED(require(count == 0 || attributes != nullptr,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTES_LIST));
  // The span shrinks from the front and each attribute is compared with those after it. With
  // three, the first meets the second and third, the second meets the third, and the last meets
  // none, so each pair is compared once. The work grows with the square of the count.
  for (std::span rest(attributes, count); !rest.empty(); rest = rest.subspan(1)) {
    RETURN_IF_FAILED(requireNamed(rest.front()));
    RETURN_IF_FAILED(requireNotAmong(rest.front(), rest.subspan(1)));
  }
  return kOk;
}

int32_t matchingValidateCreateRoomRequest(const MatchingCreateRoomRequest& r) {
  RETURN_IF_FAILED(checkSlotsAgainst(r.visibility, r.reservedSlots));
  // Reserved slots need a password, but a password without reserved slots is accepted.
  RETURN_IF_FAILED(require(r.reservedSlots == 0 || r.password[0] != '\0',
                           QEV_TOOLKIT_ZUL_V2_ERROR_NUM_RESERVED_SLOTS_MISMATCH_PASSWORD));
  RETURN_IF_FAILED(checkSeat(r.index, r.priority));
  RETURN_IF_FAILED(require(r.visibility != RoomVisibility::kUnspecified,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_VISIBILITY));
  RETURN_IF_FAILED(checkOptionalImage(r.sessionImage));
  // Reserved slots are expressed as a mask covering kMaxRoomMembers slots, so the size is limited
  // only when some are reserved. Without them any size but 0 passes here.
  const bool slotsFitTheMask = r.reservedSlots == 0 || r.maxMembers <= kMaxRoomMembers;
  RETURN_IF_FAILED(require(r.maxMembers != 0 && slotsFitTheMask,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MAX_NUM_MEMBERS));
  RETURN_IF_FAILED(checkTopology(r.topology));
  RETURN_IF_FAILED(require(isBuffer(r.fixedData.data, r.fixedData.size, r.kMaxFixedDataSize),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_FIXED_DATA_SIZE));
  RETURN_IF_FAILED(checkChangeableData(r.changeableData));
  RETURN_IF_FAILED(checkSlotsAgainstAllUsers(r.joinAllLocalUsers, r.reservedSlots));
  // With maxMembers at 8, 8 reserved slots pass and 9 fail.
  RETURN_IF_FAILED(checkSlotsAgainst(r.maxMembers, r.reservedSlots));
  return matchingValidateAttributes(r.numAttributes, r.attributes);
}

int32_t checkConfiguration(const MatchingSetInitConfigurationRequest& r) {
  // Comes first so that the span below is built from a pointer and count that agree.
  RETURN_IF_FAILED(require(isList(r.definitions, r.numDefinitions),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTES_LIST));
  return checkDefinitions({r.definitions, r.numDefinitions});
}

int32_t checkSearch(const MatchingSearchRoomsRequest& r) {
  // The create request is optional, but one that is given must meet all the rules of creating a
  // room.
  if (r.createRequest != nullptr) {
    RETURN_IF_FAILED(matchingValidateCreateRoomRequest(*r.createRequest));
  }
  const bool needsUsers = r.scope == MatchingSearchRoomsRequest::Scope::kUsers;
  // A user list is required for kUsers and forbidden for other scopes. An empty list does not
  // satisfy kUsers: null fails the second condition, and a pointer with a count of 0 fails
  // isBuffer.
  RETURN_IF_FAILED(
      require(isBuffer(r.users, r.numUsers, r.kMaxUsers) && (r.users != nullptr) == needsUsers,
              QEV_TOOLKIT_ZUL_V2_ERROR_SEARCH_SCOPE_MISMATCH_CUSTOM_USERS_LIST));
  RETURN_IF_FAILED(require(r.pageSize >= 1 && r.pageSize <= r.kMaxPageSize,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_PAGE_SIZE));
  // Offsets count from 1. When searching without an offset, the field is not looked at here.
  RETURN_IF_FAILED(
      require(r.searchWithoutOffset || r.offset >= 1, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_OFFSET));
  RETURN_IF_FAILED(require(r.numClauses == 0 || r.clauses != nullptr,
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTRIBUTES_LIST));
  // Names need not be unique here, unlike those of attributes, so two clauses may test the same
  // attribute.
  for (const MatchingSearchClause& clause : std::span(r.clauses, r.numClauses)) {
    RETURN_IF_FAILED(requireNamed(clause));
    RETURN_IF_FAILED(require(clause.comparison != MatchingSearchClause::Operator::kInvalid,
                             QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_SEARCH_CLAUSE_OPERATOR_TYPE));
  }
  return kOk;
}

int32_t checkJoinRequest(const MatchingJoinRoomRequest& r) {
  using IdentifyBy = MatchingJoinRoomRequest::IdentifyBy;
  RETURN_IF_FAILED(checkSeat(r.index, r.priority));
  // Just the identifier selected by identifyBy has to be filled in; the other may hold anything.
  const bool namesNoRoom = (r.identifyBy == IdentifyBy::kRoomId && r.roomId == 0) ||
                           (r.identifyBy == IdentifyBy::kSessionId && r.sessionId[0] == '\0');
  RETURN_IF_FAILED(require(
      !namesNoRoom, QEV_TOOLKIT_ZUL_V2_ERROR_IDENTIFY_ROOM_BY_MISMATCH_ROOM_AND_SESSION_IDS));
  // Stricter than the validation that follows, which would accept a pointer with a count of 0.
  RETURN_IF_FAILED(require(isList(r.attributes, r.numAttributes),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MEMBER_ATTRIBUTES_LIST));
  return matchingValidateAttributes(r.numAttributes, r.attributes);
}

int32_t checkKick(const MatchingKickOutRoomMemberRequest& r) {
  RETURN_IF_FAILED(checkRoomId(r));
  return require(r.memberId != 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MEMBER_ID);
}

int32_t checkRoomMessage(const MatchingSendRoomMessageRequest& r) {
  RETURN_IF_FAILED(checkRoomId(r));
  // A size beyond the data area passes here; the service refuses it.
  RETURN_IF_FAILED(require(r.size != 0, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_DATA_SIZE));
  // No members at all is accepted, as null with a count of 0.
  return require(isList(r.members, r.numMembers), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MEMBERS_LIST);
}

int32_t checkGetAttributes(const MatchingGetAttributesRequest& r) {
  RETURN_IF_FAILED(checkRoomId(r));
  switch (r.scope) {
    case AttributeScope::kUnspecified:
      return QEV_TOOLKIT_ZUL_V2_ERROR_MATCHING_INVALID_ATTRIBUTE_SCOPE;
    case AttributeScope::kRoom:
      // The whole target is tested here, while the member case below looks at its low 16 bits.
      return require(r.target != 0, QEV_TOOLKIT_ZUL_V2_ERROR_SCOPE_MISMATCH_ROOM_VISIBILITY);
    case AttributeScope::kMember:
      // Narrowed before the test because member ids have 16 bits: a target of 0x10000 is not zero
      // itself but leaves member id 0, and is refused.
      return require(static_cast<uint16_t>(r.target) != 0,
                     QEV_TOOLKIT_ZUL_V2_ERROR_SCOPE_MISMATCH_MEMBER_ID);
    // The remaining scopes need no target, so whatever it holds is ignored.
    default:
      return kOk;
  }
}

// The room id is judged before the kind of information. After that, just the part named by
// roomInfoType is read, and a type without a case is refused.
int32_t checkRoomInfo(const Change& r) {
  RETURN_IF_FAILED(checkRoomId(r));
  switch (r.roomInfoType) {
    case Change::RoomInfoType::kMemberInfo:
      return checkInfo(r.memberInfo);
    case Change::RoomInfoType::kExternalInfo:
      return checkInfo(r.externalInfo);
    case Change::RoomInfoType::kInternalInfo:
      return checkInfo(r.internalInfo);
    case Change::RoomInfoType::kSessionInfo:
      return checkInfo(r.sessionInfo);
    case Change::RoomInfoType::kTopology:
      return checkTopology(r.topology);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ROOM_INFO_TYPE;
  }
}

int32_t checkRoomInvitation(const MatchingSendInvitationRequest& r) {
  RETURN_IF_FAILED(checkRoomId(r));
  RETURN_IF_FAILED(require(!r.recipientsEditable || r.enableDialog,
                           QEV_TOOLKIT_ZUL_V2_ERROR_RECIPIENTS_EDITABLE_MISMATCH_ENABLE_DIALOG));
  // Together with the check above, a recipientsToAdd of 3 needs both recipientsEditable and
  // enableDialog. Editable recipients with 0 to add fail as well.
  RETURN_IF_FAILED(
      require((r.recipientsToAdd > 0) == r.recipientsEditable,
              QEV_TOOLKIT_ZUL_V2_ERROR_RECIPIENTS_EDITABLE_MISMATCH_RECIPIENTS_TO_ADD));
  RETURN_IF_FAILED(require(isList(r.attachment, r.attachmentSize),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_ATTACHMENT_AND_SIZE));
  // Counts the ids before the first zero, which must equal recipientCount. For 7, 9, 0, 5 that is
  // 2, so an id after a gap never counts. With no zero in the array, the count is its full length.
  const uint64_t numGiven = std::ranges::find(r.recipients, uint64_t{0}) - r.recipients;
  return require(numGiven == r.recipientCount, QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_RECIPIENTS_LIST);
}

int32_t checkRecentlyMet(const MatchingSetMembersAsRecentlyMetRequest& r) {
  RETURN_IF_FAILED(require(r.playedWithDescription[0] != '\0',
                           QEV_TOOLKIT_ZUL_V2_ERROR_EMPTY_STRING_NOT_ALLOWED));
  RETURN_IF_FAILED(require(!isAbsent(r.members, r.numMembers),
                           QEV_TOOLKIT_ZUL_V2_ERROR_NO_MEMBER_INFO_PROVIDED));
  RETURN_IF_FAILED(
      require(isList(r.members, r.numMembers), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_MEMBERS_LIST));
  // Must come before the scan below, which then reads at most kMaxMembers entries through a
  // pointer already known not to be null.
  RETURN_IF_FAILED(require(r.numMembers <= r.kMaxMembers,
                           QEV_TOOLKIT_ZUL_V2_ERROR_TOO_MANY_RECENTLY_MET_MEMBERS_PROVIDED));
  // An account id, an online id and a member id are all needed; a single member lacking one of
  // them fails the whole request.
  const auto isKnown = [](const MatchingMember& member) {
    return member.user.accountId != 0 && member.user.onlineId[0] != '\0' && member.memberId != 0;
  };
  RETURN_IF_FAILED(require(std::all_of(r.members, r.members + r.numMembers, isKnown),
                           QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_RECENTLY_MET_MEMBER_INFO));
  // Tested last here, so a bad member list is reported ahead of a bad room id.
  return checkRoomId(r);
}

}  // namespace qev::toolkit::zul
