/*
 * Hands the game's matching requests to submit, all but matchingGetWorlds with a check that can
 * refuse them. Requests that point to arrays or byte blocks also bring a copy function, which
 * works on a copy of the request and moves what it points to into RequestBuffers, so that an
 * asynchronous request does not depend on the game's own memory. The copy functions also normalise
 * values on the way: they raise a world number, terminate a chat text and empty the parts of a
 * room change that its type does not name. The handlers of MatchingService then work on the
 * result.
 */
#include <algorithm>

#include "core/submit.h"
#include "qev/toolkit/matching.h"
#include "services/matching/request_checks.h"

namespace qev::toolkit::zul {
namespace {

using Change = MatchingSetRoomInfoRequest;

// Lower bound for a world number: copyCreation and copySearch turn 0 into 1 and leave 5 at 5.
constexpr uint16_t kFirstWorldNumber = 1;

void copyDefinitions(MatchingSetInitConfigurationRequest& copy, RequestBuffers& buffers) {
  buffers.copy(copy.definitions, copy.numDefinitions);
}

void copyCreation(MatchingCreateRoomRequest& copy, RequestBuffers& buffers) {
  // The number is raised in the copy only, as the game's request is const and stays as it was.
  copy.worldNumber = std::max(copy.worldNumber, kFirstWorldNumber);
  buffers.copy(copy.attributes, copy.numAttributes);
  buffers.copyBytes(copy.fixedData.data, copy.fixedData.size);
  buffers.copyBytes(copy.changeableData.data, copy.changeableData.size);
  buffers.copyBytes(copy.sessionImage.data, copy.sessionImage.size);
}

void copySearch(MatchingSearchRoomsRequest& copy, RequestBuffers& buffers) {
  copy.worldNumber = std::max(copy.worldNumber, kFirstWorldNumber);
  buffers.copy(copy.users, copy.numUsers);
  buffers.copy(copy.clauses, copy.numClauses);
  // The nested create request has an attribute array of its own. It is reached through the
  // returned pointer, so the array pointer that changes is the one in the copied request, and
  // nothing is done when there is no copy.
  if (MatchingCreateRoomRequest* creation = buffers.copy(copy.createRequest)) {
    buffers.copy(creation->attributes, creation->numAttributes);
  }
}

void copyJoin(MatchingJoinRoomRequest& copy, RequestBuffers& buffers) {
  buffers.copy(copy.attributes, copy.numAttributes);
}

// A text that fills the data area has no room for its terminator; the service refuses it.
void terminateChat(MatchingSendRoomMessageRequest& copy, RequestBuffers& /*buffers*/) {
  // The comparison is strict because the terminator goes to index size: a text of 5 bytes gets it
  // at data[5], while one of kMaxRoomMessageSize bytes would get it just past the area. Messages
  // that are not chat are binary and stay untouched.
  if (copy.isChat && copy.size < kMaxRoomMessageSize) {
    copy.data[copy.size] = '\0';
  }
}

void copySessionInfo(Change::SessionInfo& info, RequestBuffers& buffers) {
  // Two levels have to be copied, first the image record and then the bytes it points to. The
  // second step goes through the new record, so the game's record is not changed.
  if (SessionImage* image = buffers.copy(info.sessionImage)) {
    buffers.copyBytes(image->data, image->size);
  }
  buffers.copy(info.localizedSessionInfos, info.numLocalizedSessionInfos);
  buffers.copy(info.priority);
  buffers.copyBytes(info.changeableData.data, info.changeableData.size);
}

// The other parts are unchecked, and may point to anything.
void keepOnlyNamedPart(Change& copy) {
  // Resetting a part clears its pointers and counts together, which leaves the copy steps after it
  // nothing to follow. With kExternalInfo, for example, the member, internal and session parts are
  // emptied and only externalInfo survives.
  const auto clearUnlessNamed = [&](auto& part, Change::RoomInfoType type) {
    if (copy.roomInfoType != type) {
      part = {};
    }
  };
  clearUnlessNamed(copy.memberInfo, Change::RoomInfoType::kMemberInfo);
  clearUnlessNamed(copy.externalInfo, Change::RoomInfoType::kExternalInfo);
  clearUnlessNamed(copy.internalInfo, Change::RoomInfoType::kInternalInfo);
  clearUnlessNamed(copy.sessionInfo, Change::RoomInfoType::kSessionInfo);
}

void copyRoomInfo(Change& copy, RequestBuffers& buffers) {
  // Has to come first: the lines below copy from all four parts without looking at the type, and
  // rely on the unnamed ones being empty.
  keepOnlyNamedPart(copy);
  buffers.copy(copy.memberInfo.attributes, copy.memberInfo.numAttributes);
  buffers.copy(copy.externalInfo.externalAttributes, copy.externalInfo.numExternalAttributes);
  buffers.copy(copy.externalInfo.searchAttributes, copy.externalInfo.numSearchAttributes);
  buffers.copy(copy.internalInfo.attributes, copy.internalInfo.numAttributes);
  copySessionInfo(copy.sessionInfo, buffers);
}

void copyAttachment(MatchingSendInvitationRequest& copy, RequestBuffers& buffers) {
  buffers.copyBytes(copy.attachment, copy.attachmentSize);
}

void copyRecentlyMet(MatchingSetMembersAsRecentlyMetRequest& copy, RequestBuffers& buffers) {
  // The members are rebuilt field by field instead of being copied whole. Only the user and the
  // member ID are taken over, so a handler must not count on the other fields.
  auto* members = buffers.allocate<MatchingMember>(copy.numMembers);
  // The null test is part of the loop condition, so a failed allocation skips the loop.
  for (uint64_t index = 0; members != nullptr && index < copy.numMembers; ++index) {
    members[index].user = copy.members[index].user;
    members[index].memberId = copy.members[index].memberId;
  }
  // Set even when the allocation failed, so the copy does not keep pointing at the game's array.
  copy.members = members;
}

}  // namespace

int32_t matchingSetInitConfiguration(const MatchingSetInitConfigurationRequest& request,
                                     Response<Empty>* response) {
  return submit(request, response, {.check = checkConfiguration, .copyBuffers = copyDefinitions});
}

int32_t matchingGetWorlds(const MatchingGetWorldsRequest& request,
                          Response<MatchingWorlds>* response) {
  return submit(request, response);
}

int32_t matchingCreateRoom(const MatchingCreateRoomRequest& request,
                           Response<MatchingRoom>* response) {
  return submit(request, response,
                {.check = matchingValidateCreateRoomRequest, .copyBuffers = copyCreation});
}

int32_t matchingLeaveRoom(const MatchingLeaveRoomRequest& request, Response<Empty>* response) {
  return submit(request, response, checkRoomId<MatchingLeaveRoomRequest>);
}

int32_t matchingSearchRooms(const MatchingSearchRoomsRequest& request,
                            Response<MatchingRooms>* response) {
  return submit(request, response, {.check = checkSearch, .copyBuffers = copySearch});
}

int32_t matchingJoinRoom(const MatchingJoinRoomRequest& request, Response<MatchingRoom>* response) {
  return submit(request, response, {.check = checkJoinRequest, .copyBuffers = copyJoin});
}

int32_t matchingGetRoomPingTime(const MatchingGetRoomPingTimeRequest& request,
                                Response<MatchingRoomPingTime>* response) {
  return submit(request, response, checkRoomId<MatchingGetRoomPingTimeRequest>);
}

int32_t matchingKickOutRoomMember(const MatchingKickOutRoomMemberRequest& request,
                                  Response<Empty>* response) {
  return submit(request, response, checkKick);
}

int32_t matchingSendRoomMessage(const MatchingSendRoomMessageRequest& request,
                                Response<Empty>* response) {
  return submit(request, response, {.check = checkRoomMessage, .copyBuffers = terminateChat});
}

int32_t matchingGetAttributes(const MatchingGetAttributesRequest& request,
                              Response<RefreshRoom>* response) {
  return submit(request, response, {.check = checkGetAttributes, .checksHeaderOnly = true});
}

int32_t matchingSetRoomInfo(const Change& request, Response<Empty>* response) {
  // The copy function matters for more than lifetime here: it also drops the parts that
  // roomInfoType does not name.
  return submit(request, response,
                {.check = checkRoomInfo, .copyBuffers = copyRoomInfo, .checksHeaderOnly = true});
}

int32_t matchingSendInvitation(const MatchingSendInvitationRequest& request,
                               Response<Empty>* response) {
  return submit(request, response, {.check = checkRoomInvitation, .copyBuffers = copyAttachment});
}

int32_t matchingGetData(const MatchingGetDataRequest& request, Response<MatchingData>* response) {
  return submit(request, response, checkRoomId<MatchingGetDataRequest>);
}

int32_t matchingSetMembersAsRecentlyMet(const MatchingSetMembersAsRecentlyMetRequest& request,
                                        Response<Empty>* response) {
  return submit(request, response, {.check = checkRecentlyMet, .copyBuffers = copyRecentlyMet});
}

}  // namespace qev::toolkit::zul
