// The title storage library (libQevZulRix): the title's small read-only data slots, and each
// user's variables and data slots.
//
// The layout of the records and the meaning of stamps, orders, operators and conditions are this
// platform's own. Every `reserved` argument is null, and an argument named `...Size` counts bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::title_storage {

inline constexpr sysmodule::ModuleId kModuleId = 44;

inline constexpr int32_t kErrorInvalidArgument = 0x80c30001;
inline constexpr int32_t kErrorInvalidId = 0x80c30002;
inline constexpr int32_t kErrorAborted = 0x80c30003;
inline constexpr int32_t kErrorNotSignedIn = 0x80c30004;
inline constexpr int32_t kErrorUserNotFound = 0x80c30005;
inline constexpr int32_t kErrorConditionNotMet = 0x80c30006;

// Grows with every change to the storage. A slot that holds nothing has the stamp 0.
using Stamp = uint64_t;

// --- Contexts and requests ---

// Each returns a positive id, whose requests reach only that kind of storage.
QEV_EXPORT int32_t createSmallStorageContext(uint32_t serviceLabel, int32_t userId);
QEV_EXPORT int32_t createUserStorageContext(uint32_t serviceLabel, int32_t userId);
QEV_EXPORT int32_t deleteTitleContext(int32_t context);

// Returns a positive handle. An abort, from any thread, ends its running or next call. All reads
// of a data slot on one handle see the same contents, so the first can size the second's buffer.
QEV_EXPORT int32_t createRequest(int32_t context);
QEV_EXPORT int32_t deleteRequest(int32_t handle);
QEV_EXPORT int32_t abortRequest(int32_t handle);

// --- Small storage ---

// Narrows a read to a part of the slot.
struct SmallDataOption {
  uint64_t offset;
  uint64_t length;  // 0 for all the rest
  uint8_t reserved[16];
};
static_assert(sizeof(SmallDataOption) == 32);

struct SmallDataStatus {
  Stamp stamp;
  uint64_t wholeSize;
  uint64_t dataSize;  // of what the read delivers: less than `wholeSize` only with an option
};
static_assert(sizeof(SmallDataStatus) == 24 && offsetof(SmallDataStatus, dataSize) == 16);

// Without a buffer it reads the status alone. `option` may be null.
QEV_EXPORT int32_t getSmallData(int32_t handle, uint32_t slotId, SmallDataStatus* status,
                                size_t statusSize, void* buffer, size_t bufferSize,
                                const SmallDataOption* option);

// --- User storage: records ---

// One that was never set counts as 0, and has no author.
struct Variable {
  online::OnlineId owner;
  online::OnlineId author;  // of the last change
  uint64_t ownerAccountId;
  uint64_t authorAccountId;
  int64_t value;
  int64_t previousValue;  // from before this call: it differs only when the call changed the value
  Stamp stamp;
  uint32_t isSet;
  uint8_t reserved[36];
};
static_assert(sizeof(Variable) == 120);

inline constexpr size_t kMaxInfoSize = 384;

// The game's own bytes, which come back with a data slot's status.
struct DataInfo {
  uint64_t infoSize;  // at most kMaxInfoSize
  uint8_t info[kMaxInfoSize];
};
static_assert(sizeof(DataInfo) == 392);

struct DataStatus {
  online::PlayerId owner;
  uint32_t hasData;
  Stamp stamp;
  online::PlayerId author;  // of the last change
  uint8_t reserved[12];
  uint64_t dataSize;
  DataInfo info;
  uint64_t ownerAccountId;
  uint64_t authorAccountId;
  uint8_t reserved2[16];
};
static_assert(sizeof(DataStatus) == 528);
static_assert(offsetof(DataStatus, hasData) == 36 && offsetof(DataStatus, stamp) == 40);
static_assert(offsetof(DataStatus, author) == 48 && offsetof(DataStatus, dataSize) == 96);
static_assert(offsetof(DataStatus, info) == 104 && offsetof(DataStatus, ownerAccountId) == 496);

// How the stored value has to compare with the comparand.
enum class Operator : uint32_t {
  kEqual = 1,
  kNotEqual = 2,
  kLess = 3,
  kLessOrEqual = 4,
  kGreater = 5,
  kGreaterOrEqual = 6,
};

// Of a query about friends. Only variables can be sorted by value.
enum class SortOrder : uint32_t {
  kNewestFirst = 1,
  kOldestFirst = 2,
  kHighestFirst = 3,
  kLowestFirst = 4,
};

// --- User storage: operations ---
//
// An operation has a form that names users by online id and one that names them by account id;
// both reach the same slots. On this platform an alternate form answers as the other does.
//
// A write with `lastAuthor` or `lastStamp` gives kErrorConditionNotMet unless the slot's last
// change was made by that account, or has that stamp. Null sets no condition.

using OnlineIds = const online::OnlineId*;  // one for an `owner`
using AccountId = uint64_t;
using AccountIds = const uint64_t*;

template <typename Owner>
using SetVariables = int32_t(int32_t handle, Owner owner, const int32_t* slotIds,
                             const int64_t* values, size_t count, void* reserved);
QEV_EXPORT SetVariables<OnlineIds> setVariablesByOnlineId;
QEV_EXPORT SetVariables<AccountId> setVariablesByAccountId;

template <typename Owner>
using GetVariables = int32_t(int32_t handle, Owner owner, const int32_t* slotIds,
                             Variable* variables, size_t variablesSize, size_t count,
                             void* reserved);
QEV_EXPORT GetVariables<OnlineIds> getVariablesByOnlineId, getVariablesByOnlineIdAlternate;
QEV_EXPORT GetVariables<AccountId> getVariablesByAccountId, getVariablesByAccountIdAlternate;

// The sum wraps around.
template <typename Owner>
using AddToVariable = int32_t(int32_t handle, Owner owner, int32_t slotId, int64_t amount,
                              const uint64_t* lastAuthor, const Stamp* lastStamp,
                              Variable* variable, size_t variableSize, void* reserved);
QEV_EXPORT AddToVariable<OnlineIds> addToVariableByOnlineId, addToVariableByOnlineIdAlternate;
QEV_EXPORT AddToVariable<AccountId> addToVariableByAccountId, addToVariableByAccountIdAlternate;

// Sets `value` when the comparison holds, and succeeds either way. The comparand is read as a
// signed number; without one it is `value` itself.
template <typename Owner>
using TrySetVariable = int32_t(int32_t handle, Owner owner, int32_t slotId, Operator comparison,
                               int64_t value, const uint64_t* comparand, const uint64_t* lastAuthor,
                               const Stamp* lastStamp, Variable* variable, size_t variableSize,
                               void* reserved);
QEV_EXPORT TrySetVariable<OnlineIds> trySetVariableByOnlineId, trySetVariableByOnlineIdAlternate;
QEV_EXPORT TrySetVariable<AccountId> trySetVariableByAccountId, trySetVariableByAccountIdAlternate;

// Without a buffer it reads the status alone.
template <typename Owner>
using GetData = int32_t(int32_t handle, Owner owner, int32_t slotId, DataStatus* status,
                        size_t statusSize, void* buffer, size_t bufferSize, void* reserved);
QEV_EXPORT GetData<OnlineIds> getDataByOnlineId, getDataByOnlineIdAlternate;
QEV_EXPORT GetData<AccountId> getDataByAccountId, getDataByAccountIdAlternate;

// The data comes in one piece, so `totalSize` equals `dataSize`.
template <typename Owner>
using SetData = int32_t(int32_t handle, Owner owner, int32_t slotId, uint64_t totalSize,
                        size_t dataSize, const void* data, const DataInfo* info, size_t infoSize,
                        const uint64_t* lastAuthor, const Stamp* lastStamp, void* reserved);
QEV_EXPORT SetData<OnlineIds> setDataByOnlineId;
QEV_EXPORT SetData<AccountId> setDataByAccountId;

template <typename Owner>
using DeleteData = int32_t(int32_t handle, Owner owner, const int32_t* slotIds, size_t count,
                           void* reserved);
QEV_EXPORT DeleteData<OnlineIds> deleteDataByOnlineId;
QEV_EXPORT DeleteData<AccountId> deleteDataByAccountId;

// Reads one slot of `count` users, and returns the number of records filled. Variable i is about
// user i; statuses are filled, in order, only for the users whose slot holds data.
template <typename Users, typename Record>
using UsersQuery = int32_t(int32_t handle, Users users, int32_t slotId, Record* records,
                           size_t recordsSize, size_t count, void* reserved);
QEV_EXPORT UsersQuery<OnlineIds, Variable> getUsersVariableByOnlineId,
    getUsersVariableByOnlineIdAlternate;
QEV_EXPORT UsersQuery<AccountIds, Variable> getUsersVariableByAccountId,
    getUsersVariableByAccountIdAlternate;
QEV_EXPORT UsersQuery<OnlineIds, DataStatus> getUsersDataStatusByOnlineId,
    getUsersDataStatusByOnlineIdAlternate;
QEV_EXPORT UsersQuery<AccountIds, DataStatus> getUsersDataStatusByAccountId,
    getUsersDataStatusByAccountIdAlternate;

// Reads one slot of the friends who hold something in it, and of the user unless `includeSelf` is
// 0. Returns the number of records filled.
template <typename Record>
using FriendsQuery = int32_t(int32_t handle, int32_t slotId, uint8_t includeSelf, SortOrder order,
                             Record* records, size_t recordsSize, size_t limit,
                             const online::FriendsOption* option);
QEV_EXPORT FriendsQuery<Variable> getFriendsVariable, getFriendsVariableAlternate;
QEV_EXPORT FriendsQuery<DataStatus> getFriendsDataStatus, getFriendsDataStatusAlternate;

}  // namespace qev::inline platform::title_storage
