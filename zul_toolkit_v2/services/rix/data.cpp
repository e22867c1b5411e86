/*
 * Carries out the storage requests for data slots: read, write, delete, and the status of several
 * users or friends. Each handler does its library work in a function given to
 * runUserStorageRequest, which supplies the handle. Where a request names its users, a
 * StorageOperation picks the library function that fits the request. Statuses arrive in library
 * records and are then converted to the raw or the plain form, and the payload's alternateQuery
 * tells which one it holds.
 */
#include <algorithm>
#include <memory>

#include "services/common/optional_values.h"
#include "services/rix/operation.h"
#include "services/rix/rix_service.h"
#include "services/rix/status_conversion.h"

namespace qev::toolkit::zul {
namespace {

using title_storage::DataStatus;

constexpr StorageOperation kGetData{
    title_storage::getDataByOnlineId, title_storage::getDataByAccountId,
    title_storage::getDataByOnlineIdAlternate, title_storage::getDataByAccountIdAlternate};
// Writing and deleting have no alternate form, so only two functions are given.
constexpr StorageOperation kSetData{title_storage::setDataByOnlineId,
                                    title_storage::setDataByAccountId};
constexpr StorageOperation kDeleteData{title_storage::deleteDataByOnlineId,
                                       title_storage::deleteDataByAccountId};
constexpr StorageOperation kGetUsersDataStatus{
    title_storage::getUsersDataStatusByOnlineId, title_storage::getUsersDataStatusByAccountId,
    title_storage::getUsersDataStatusByOnlineIdAlternate,
    title_storage::getUsersDataStatusByAccountIdAlternate};

// Reads into the payload's buffer, or the status alone while it has none. The payload gets the
// status whatever the result.
int32_t readSlot(int32_t handle, const RixGetDataRequest& request, DataStatus& record,
                 RixData& payload) {
  const int32_t result = kGetData(handle, request, request.slotId, &record, sizeof(record),
                                  payload.data.data(), payload.dataSize(), nullptr);
  if (request.alternateQuery) {
    convertStatus(record, payload.status.raw);
  } else {
    // The plain status is constructed anew before it is written; the second read in getData does
    // this again over the first one's result.
    convertStatus(record, *std::construct_at(&payload.status.plain));
  }
  return result;
}

template <class Status>
int32_t convertAll(const PoolArray<DataStatus>& records, OwnedArray<Status>& statuses) {
  // Sized to the records that were really filled, so no status is left without a source.
  RETURN_IF_FAILED(statuses.allocate(records.size()));
  for (uint64_t index = 0; index < records.size(); ++index) {
    convertStatus(records[index], statuses[index]);
  }
  return kOk;
}

// `query` takes room for `capacity` records and its size, and returns how many it has filled.
template <class Query>
int32_t readStatuses(uint32_t capacity, bool alternateQuery, RixDataStatuses& payload,
                     Query query) {
  PoolArray<DataStatus> records;
  RETURN_IF_FAILED(records.allocate(capacity));
  // A negative value is an error; otherwise it is the number of records filled, which may be less
  // than the capacity.
  const int32_t numFilled = query(records.data(), capacity * sizeof(DataStatus));
  RETURN_IF_FAILED(numFilled);
  // Drops the unused records at the end: with room for 100 and 3 filled, the payload gets 3
  // statuses.
  records.truncate(numFilled);
  // Only the list of the requested form is filled; alternateQuery, set after it succeeds, tells
  // the reader which one that is.
  RETURN_IF_FAILED(alternateQuery ? convertAll(records, payload.rawStatuses)
                                  : convertAll(records, payload.statuses));
  payload.alternateQuery = alternateQuery;
  return kOk;
}

}  // namespace

int32_t RixService::getData(const RixGetDataRequest& request, RixData& payload,
                            RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    // Zeroed, so that the conversion has defined values to work on even if the library call fails
    // without writing a status.
    DataStatus record = {};
    // The size is not known yet, so this first read has no buffer and only fetches the status. For
    // a slot of 300 bytes it gives 300, the buffer is allocated, and the second read fills it.
    RETURN_IF_FAILED(readSlot(handle, request, record, payload));
    // An empty slot ends here successfully, with a status and no data.
    if (!request.statusOnly && record.dataSize != 0) {
      RETURN_IF_FAILED(payload.data.allocate(record.dataSize));
      // Writes the status again as well, so that it belongs to the same read as the data.
      RETURN_IF_FAILED(readSlot(handle, request, record, payload));
    }
    payload.alternateQuery = request.alternateQuery;
    return kOk;
  });
}

int32_t RixService::setData(const RixSetDataRequest& request, Empty&, RequestMessage& message) {
  title_storage::DataInfo info = {.infoSize = request.infoSize, .info = {}};
  // Copies the whole info array, whatever infoSize says; infoSize only tells the library how much
  // of it counts.
  std::ranges::copy(request.info, info.info);
  return runUserStorageRequest(message, [&](int32_t handle) {
    // All the data goes in a single call, hence the same size twice. An optional value of 0 counts
    // as not given, so 0 cannot be passed as a value of its own.
    return kSetData(handle, request, request.slotId, request.dataSize, request.dataSize,
                    request.data, &info, sizeof(info), addressUnlessZero(request.optionalValue2),
                    addressUnlessZero(request.optionalValue1), nullptr);
  });
}

int32_t RixService::deleteData(const RixDeleteDataRequest& request, Empty&,
                               RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    return kDeleteData(handle, request, request.slotIds, request.numSlots, nullptr);
  });
}

int32_t RixService::getUsersDataStatus(const RixGetUsersDataStatusRequest& request,
                                       RixDataStatuses& payload, RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    const auto query = [&](DataStatus* records, size_t size) {
      return kGetUsersDataStatus(handle, request, request.slotId, records, size, request.numUsers,
                                 nullptr);
    };
    // One record for each user asked about, so numUsers is both the capacity and the count given
    // to the library.
    return readStatuses(request.numUsers, request.alternateQuery, payload, query);
  });
}

int32_t RixService::getFriendsDataStatus(const RixGetFriendsDataStatusRequest& request,
                                         RixFriendsDataStatuses& payload, RequestMessage& message) {
  // The library gets this option by address, so it must live until the request has run.
  const online::FriendsOption option = friendsOptionOf(request, payload);
  // Friends are not named by online ID or account ID, so there are just two forms, and a function
  // pointer is enough to choose between them.
  const auto form = request.alternateQuery ? title_storage::getFriendsDataStatusAlternate
                                           : title_storage::getFriendsDataStatus;
  return runUserStorageRequest(message, [&](int32_t handle) {
    const auto query = [&](DataStatus* records, size_t size) {
      return form(handle, request.slotId, request.queryFlag, request.queryMode, records, size,
                  request.limit, &option);
    };
    // The payload wraps an ordinary status list, which lets the same reader fill it.
    return readStatuses(request.limit, request.alternateQuery, payload.statuses, query);
  });
}

}  // namespace qev::toolkit::zul
