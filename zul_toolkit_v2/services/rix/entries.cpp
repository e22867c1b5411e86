/*
 * Holds the public entry points for variables and data slots. Each one hands its request to
 * submit, together with a check of the arguments and, if the request points to lists or data of
 * the caller, a function that copies them. Requests with the same fields share their checks and
 * copies through templates. The limits set here also bound what the handlers allocate later, such
 * as one status record per user.
 */
#include "core/submit.h"
#include "qev/toolkit/rix.h"

namespace qev::toolkit::zul {
namespace {

// Slot IDs start at 1, so 0 and negative ones are refused.
template <class R>
int32_t checkTargetSlot(const R& r) {
  return require(!r.target.isEmpty() && r.slotId > 0);
}

// The largest count depends on how the target is named, since online IDs and account IDs have
// separate limits. The list is only tested for null, so its element type does not matter and slot
// IDs and variables can share this check.
int32_t checkSlotList(const RixTargetUser& target, const void* slots, uint32_t count,
                      const RixSlotLimits& limits) {
  const uint32_t limit = target.isOnlineId ? limits.byOnlineId : limits.byAccountId;
  return require(!target.isEmpty() && slots != nullptr && count != 0 && count <= limit);
}

// The limits are a template argument, which leaves a function that takes the request alone, as
// submit's check needs.
template <class R, const RixSlotLimits& kLimits>
int32_t checkSlotIds(const R& r) {
  return checkSlotList(r.target, r.slotIds, r.numSlots, kLimits);
}

// At this point `copy` still points to the caller's array, which may change or go away while the
// request is queued.
template <class R>
void copySlotIds(R& copy, RequestBuffers& buffers) {
  buffers.copy(copy.slotIds, copy.numSlots);
}

int32_t checkVariables(const RixSetVariablesRequest& r) {
  return checkSlotList(r.target, r.variables, r.numVariables, kRixVariableLimits);
}

void copyVariables(RixSetVariablesRequest& copy, RequestBuffers& buffers) {
  buffers.copy(copy.variables, copy.numVariables);
}

// Tests the target and slot first, then the data. Neither a null pointer nor a size of 0 gets
// through, so an accepted request has bytes to copy.
int32_t checkData(const RixSetDataRequest& r) {
  RETURN_IF_FAILED(checkTargetSlot(r));
  return require(r.data != nullptr && r.dataSize != 0);
}

void copyData(RixSetDataRequest& copy, RequestBuffers& buffers) {
  buffers.copyBytes(copy.data, copy.dataSize);
}

// There is no target to test, as the users are the caller's friends. The limit becomes the number
// of records that are allocated for the answer, so it must be neither 0 nor above kRixMaxUsers.
template <class R>
int32_t checkFriends(const R& r) {
  return require(r.limit != 0 && r.limit <= kRixMaxUsers && r.slotId > 0);
}

template <class R>
int32_t checkUsers(const R& r) {
  RETURN_IF_FAILED(require(r.users != nullptr && r.numUsers != 0 && r.numUsers <= kRixMaxUsers));
  return require(r.slotId > 0);
}

// The list has no element type of its own; usersAreOnlineIds tells what it holds. Three account
// IDs of 8 bytes each make 24 bytes, while online IDs take the size of their struct. A wrong flag
// would copy the wrong length.
template <class R>
void copyUsers(R& copy, RequestBuffers& buffers) {
  const size_t entrySize = copy.usersAreOnlineIds ? sizeof(online::OnlineId) : sizeof(uint64_t);
  buffers.copyBytes(copy.users, copy.numUsers * entrySize);
}

}  // namespace

int32_t rixGetVariables(const RixGetVariablesRequest& request, Response<RixVariables>* response) {
  // kLimits cannot be deduced, so the check has to be spelled out with its arguments, while
  // copySlotIds is deduced from the request.
  return submit(request, response,
                {.check = checkSlotIds<RixGetVariablesRequest, kRixVariableLimits>,
                 .copyBuffers = copySlotIds});
}

int32_t rixSetVariables(const RixSetVariablesRequest& request, Response<Empty>* response) {
  return submit(request, response, {.check = checkVariables, .copyBuffers = copyVariables});
}

int32_t rixGetFriendsVariable(const RixGetFriendsVariableRequest& request,
                              Response<RixFriendsVariables>* response) {
  return submit(request, response, {.check = checkFriends});
}

int32_t rixAddToAndGetVariable(const RixAddToAndGetVariableRequest& request,
                               Response<RixVariables>* response) {
  return submit(request, response, {.check = checkTargetSlot});
}

int32_t rixTryAndSetVariable(const RixTryAndSetVariableRequest& request,
                             Response<RixVariables>* response) {
  // Without a comparison operator there is no condition to try, so kNone is refused after the
  // usual test of the target and slot.
  return submit(request, response, [](const RixTryAndSetVariableRequest& r) {
    RETURN_IF_FAILED(checkTargetSlot(r));
    return require(r.compareOperator != RixCompareOperator::kNone);
  });
}

int32_t rixGetUsersVariable(const RixGetUsersVariableRequest& request,
                            Response<RixVariables>* response) {
  return submit(request, response, {.check = checkUsers, .copyBuffers = copyUsers});
}

int32_t rixGetData(const RixGetDataRequest& request, Response<RixData>* response) {
  return submit(request, response, {.check = checkTargetSlot});
}

int32_t rixSetData(const RixSetDataRequest& request, Response<Empty>* response) {
  return submit(request, response, {.check = checkData, .copyBuffers = copyData});
}

int32_t rixDeleteData(const RixDeleteDataRequest& request, Response<Empty>* response) {
  // Uses the same check as rixGetVariables but with the deletion limits, so the two may allow
  // different numbers of slots.
  return submit(request, response,
                {.check = checkSlotIds<RixDeleteDataRequest, kRixDeletionLimits>,
                 .copyBuffers = copySlotIds});
}

int32_t rixGetUsersDataStatus(const RixGetUsersDataStatusRequest& request,
                              Response<RixDataStatuses>* response) {
  return submit(request, response, {.check = checkUsers, .copyBuffers = copyUsers});
}

int32_t rixGetFriendsDataStatus(const RixGetFriendsDataStatusRequest& request,
                                Response<RixFriendsDataStatuses>* response) {
  return submit(request, response, {.check = checkFriends});
}

}  // namespace qev::toolkit::zul
