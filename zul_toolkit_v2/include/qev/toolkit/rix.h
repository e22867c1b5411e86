// The title's storage for each user: numbered variables of 64 bits, and numbered blocks of data.
//
//   RixAddToAndGetVariableRequest request;
//   request.target.accountId = accountId;
//   request.slotId = 1;
//   request.value = 50;
//   rixAddToAndGetVariable(request, &response);  // response.get()->variables[0].value
//
// Everywhere, a `slotId` is above 0, a `target` is not empty, and `alternateQuery` selects the
// library's second form of the operation. `optionalValue1` and `optionalValue2` make a write depend
// on the slot's last change, and count as absent when they are 0; a write whose condition fails
// gives title_storage::kErrorConditionNotMet.
//
// qev/platform/title_storage.h has the records and the library's error codes, and request.h says
// what all entry functions have in common.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/title_storage.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// Whose slots a request is about.
struct RixTargetUser {
  union {
    online::OnlineId onlineId = {};
    uint64_t accountId;
  };
  bool isOnlineId = false;

  bool isEmpty() const { return isOnlineId ? onlineId.text[0] == '\0' : accountId == 0; }
};

// The most slots that one request can name, which depends on the form of its target.
struct RixSlotLimits {
  uint32_t byAccountId;
  uint32_t byOnlineId;
};
inline constexpr RixSlotLimits kRixVariableLimits = {.byAccountId = 64, .byOnlineId = 256};
inline constexpr RixSlotLimits kRixDeletionLimits = {.byAccountId = 16, .byOnlineId = 64};

inline constexpr uint32_t kRixMaxUsers = 100;

// A request about one slot of several users.
template <RequestType kType>
struct RixUsersRequest : Request<kType> {
  const void* users = nullptr;  // an array of online::OnlineId, or of uint64_t account ids
  uint32_t numUsers = 0;        // 1..kRixMaxUsers
  int32_t slotId = 0;
  bool usersAreOnlineIds = false;
  bool alternateQuery = false;
};

// A request about one slot of those of the user's friends who hold something in it.
template <RequestType kType, title_storage::SortOrder kDefaultOrder>
struct RixFriendsRequest : Request<kType> {
  uint32_t limit = kRixMaxUsers;  // 1..kRixMaxUsers
  int32_t slotId = 0;
  title_storage::SortOrder queryMode = kDefaultOrder;
  uint32_t optionValue = 0;  // how many friends to skip
  bool alternateQuery = false;
  uint8_t queryFlag = 1;  // with 0, the user's own slot is left out
};

// --- Variables ---

struct RixVariablesFields : Payload<RixVariablesFields> {
  OwnedArray<title_storage::Variable> variables;
  bool alternateQuery = false;

  bool isWholeCopyOf(const RixVariablesFields& source) const {
    return variables.size() == source.variables.size();
  }
};
struct RixVariables : AllOrNothing<RixVariablesFields> {};

struct RixGetVariablesRequest : Request<RequestType::kRixGetVariables> {
  RixTargetUser target;
  const int32_t* slotIds = nullptr;
  uint32_t numSlots = 0;  // from 1 to kRixVariableLimits
  bool alternateQuery = false;
};

QEV_EXPORT int32_t rixGetVariables(const RixGetVariablesRequest& request,
                                   Response<RixVariables>* response);

struct RixVariableInput {
  int64_t value = 0;
  int32_t slotId = 0;
};
static_assert(sizeof(RixVariableInput) == 16);

struct RixSetVariablesRequest : Request<RequestType::kRixSetVariables> {
  RixTargetUser target;
  const RixVariableInput* variables = nullptr;
  uint32_t numVariables = 0;  // from 1 to kRixVariableLimits
};

QEV_EXPORT int32_t rixSetVariables(const RixSetVariablesRequest& request,
                                   Response<Empty>* response);

struct RixGetFriendsVariableRequest : RixFriendsRequest<RequestType::kRixGetFriendsVariable,
                                                        title_storage::SortOrder::kHighestFirst> {};

struct RixFriendsVariablesFields : Payload<RixFriendsVariablesFields> {
  RixVariables variables;     // as many as were found
  uint32_t optionResult = 0;  // how many there are in all

  bool isWholeCopyOf(const RixFriendsVariablesFields& source) const {
    return variables.isWholeCopyOf(source.variables);
  }
};
struct RixFriendsVariables : AllOrNothing<RixFriendsVariablesFields> {};

QEV_EXPORT int32_t rixGetFriendsVariable(const RixGetFriendsVariableRequest& request,
                                         Response<RixFriendsVariables>* response);

struct RixAddToAndGetVariableRequest : Request<RequestType::kRixAddToAndGetVariable> {
  RixTargetUser target;
  int64_t value = 0;  // the amount to add
  int32_t slotId = 0;
  uint64_t optionalValue1 = 0;  // the stamp that the slot must have
  uint64_t optionalValue2 = 0;  // the account that must have changed it last
  bool alternateQuery = false;
};

QEV_EXPORT int32_t rixAddToAndGetVariable(const RixAddToAndGetVariableRequest& request,
                                          Response<RixVariables>* response);

// How the stored value has to compare with the comparand.
enum class RixCompareOperator : uint32_t {
  kNone = 0,
  kEqual = 1,
  kNotEqual = 2,
  kGreater = 3,
  kGreaterOrEqual = 4,
  kLess = 5,
  kLessOrEqual = 6,
};

struct RixTryAndSetVariableRequest : Request<RequestType::kRixTryAndSetVariable> {
  int64_t value = 0;  // the value to set
  int32_t slotId = 0;
  RixTargetUser target;
  uint64_t optionalValue1 = 0;  // the stamp that the slot must have
  uint64_t optionalValue2 = 0;  // the account that must have changed it last
  uint64_t optionalValue3 = 0;  // the comparand, read as signed; with 0 it is `value`
  RixCompareOperator compareOperator = RixCompareOperator::kNone;  // must be set
  bool alternateQuery = false;
};

// Succeeds whether or not the comparison holds; the variable tells what is stored now.
QEV_EXPORT int32_t rixTryAndSetVariable(const RixTryAndSetVariableRequest& request,
                                        Response<RixVariables>* response);

struct RixGetUsersVariableRequest : RixUsersRequest<RequestType::kRixGetUsersVariable> {};

// Variable i is about user i. The list has that size even when the query fails.
QEV_EXPORT int32_t rixGetUsersVariable(const RixGetUsersVariableRequest& request,
                                       Response<RixVariables>* response);

// --- Data ---
//
// A slot's status comes as a RixDataStatus, or with `alternateQuery` as a RixRawDataStatus. The
// first user is the slot's owner, and the second the author of its last change.

struct RixDataStatus {
  uint64_t statusStamp = 0;
  uint8_t info[title_storage::kMaxInfoSize] = {};
  uint64_t infoSize = 0;
  UserIdentity firstUser;
  UserIdentity secondUser;
  bool statusFlag = false;  // whether the slot holds data
};
static_assert(sizeof(RixDataStatus) == 472);

struct RixRawDataStatus {
  uint64_t statusStamp;
  uint8_t info[title_storage::kMaxInfoSize];
  uint64_t infoSize;
  uint64_t firstAccountId;
  uint64_t secondAccountId;
  online::PlayerId firstUserBlock;
  online::PlayerId secondUserBlock;
  bool statusFlag;
};
static_assert(sizeof(RixRawDataStatus) == 496);

union RixEitherDataStatus {
  RixEitherDataStatus() : raw() {}

  RixRawDataStatus raw;
  RixDataStatus plain;
};

struct RixGetDataRequest : Request<RequestType::kRixGetData> {
  RixTargetUser target;
  int32_t slotId = 0;
  bool statusOnly = false;
  bool alternateQuery = false;
};

struct RixDataFields : Payload<RixDataFields> {
  RixEitherDataStatus status;
  OwnedArray<uint8_t> data;
  bool alternateQuery = false;

  uint64_t dataSize() const { return data.size(); }
  bool isWholeCopyOf(const RixDataFields& source) const { return dataSize() == source.dataSize(); }
};
struct RixData : AllOrNothing<RixDataFields> {};

// An empty slot succeeds without data. After a failure the payload's `alternateQuery` is false, but
// its status, as far as it was read, has the form that the request asked for.
QEV_EXPORT int32_t rixGetData(const RixGetDataRequest& request, Response<RixData>* response);

struct RixSetDataRequest : Request<RequestType::kRixSetData> {
  RixTargetUser target;
  const void* data = nullptr;
  uint64_t dataSize = 0;  // not 0
  uint8_t info[title_storage::kMaxInfoSize] = {};
  uint64_t infoSize = 0;        // the library refuses more than `info` holds
  uint64_t optionalValue1 = 0;  // the stamp that the slot must have
  uint64_t optionalValue2 = 0;  // the account that must have changed it last
  int32_t slotId = 0;
};

QEV_EXPORT int32_t rixSetData(const RixSetDataRequest& request, Response<Empty>* response);

struct RixDeleteDataRequest : Request<RequestType::kRixDeleteData> {
  const int32_t* slotIds = nullptr;
  RixTargetUser target;
  uint32_t numSlots = 0;  // from 1 to kRixDeletionLimits
};

QEV_EXPORT int32_t rixDeleteData(const RixDeleteDataRequest& request, Response<Empty>* response);

// One status for each user whose slot holds data, in the list that `alternateQuery` names. The
// other list is empty.
struct RixDataStatusesFields : Payload<RixDataStatusesFields> {
  OwnedArray<RixDataStatus> statuses;
  OwnedArray<RixRawDataStatus> rawStatuses;
  bool alternateQuery = false;

  uint64_t numStatuses() const { return statuses.size() + rawStatuses.size(); }
  bool isWholeCopyOf(const RixDataStatusesFields& source) const {
    return numStatuses() == source.numStatuses();
  }
};
struct RixDataStatuses : AllOrNothing<RixDataStatusesFields> {};

struct RixGetUsersDataStatusRequest : RixUsersRequest<RequestType::kRixGetUsersDataStatus> {};

QEV_EXPORT int32_t rixGetUsersDataStatus(const RixGetUsersDataStatusRequest& request,
                                         Response<RixDataStatuses>* response);

struct RixGetFriendsDataStatusRequest : RixFriendsRequest<RequestType::kRixGetFriendsDataStatus,
                                                          title_storage::SortOrder::kNewestFirst> {
};

struct RixFriendsDataStatusesFields : Payload<RixFriendsDataStatusesFields> {
  RixDataStatuses statuses;
  uint32_t optionResult = 0;  // how many there are in all

  bool isWholeCopyOf(const RixFriendsDataStatusesFields& source) const {
    return statuses.isWholeCopyOf(source.statuses);
  }
};
struct RixFriendsDataStatuses : AllOrNothing<RixFriendsDataStatusesFields> {};

QEV_EXPORT int32_t rixGetFriendsDataStatus(const RixGetFriendsDataStatusRequest& request,
                                           Response<RixFriendsDataStatuses>* response);

}  // namespace qev::toolkit::zul
