/*
 * Stores, reads, deletes and lists blocks of bytes that belong to a user and a slot number. The
 * macros at the end generate the public functions, which pass their name, handle and arguments to
 * the functions here. Those work out whether the arguments are valid, but leave acting on it to
 * runOnOwner() or run(), which first enter the request, then lock the store and run the lambda. A
 * lambda may therefore use the checked pointers freely. getData() reads through the request's own
 * snapshot, while the other operations work on the live store.
 */
#include "library.h"

namespace qev::inline platform::title_storage {
namespace {

using host::Account;

// Stamp 0 means that nothing is stored, since newChange() counts up before it hands out a stamp
// and so starts at 1. A stored block of zero bytes thus has hasData 1 and dataSize 0.
DataStatus statusOf(const Account& owner, const DataSlot& slot) {
  DataStatus status{};
  status.owner.onlineId = host::onlineIdOf(owner);
  status.hasData = slot.change.stamp != 0 ? 1 : 0;
  status.stamp = slot.change.stamp;
  status.author.onlineId = host::onlineIdOf(slot.change.author);
  status.dataSize = slot.bytes.size();
  status.info = slot.info;
  status.ownerAccountId = owner.accountId;
  status.authorAccountId = slot.change.author.accountId;
  return status;
}

int32_t getData(const OwnerCall& call, int32_t slotId, DataStatus* status, size_t statusSize,
                void* buffer, size_t bufferSize, void* reserved) {
  // A null buffer with size 0 is allowed and asks for the status alone. One without the other is
  // refused.
  const bool isValid = host::holds(status, statusSize) &&
                       (buffer == nullptr) == (bufferSize == 0) && reserved == nullptr;
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    // The first read of a slot fixes what this request sees. A caller can ask for the size,
    // allocate, and read again with the same request, and both answers match even if the slot was
    // written in between.
    const DataSlot& slot = request.snapshotOf(store.data, request.keyOf(owner, slotId));
    *status = statusOf(owner, slot);
    // Copies at most bufferSize bytes and adds no terminator. With 10 bytes stored and room for 4,
    // it returns 4 while the status still says 10.
    return static_cast<int32_t>(slot.bytes.copy(static_cast<char*>(buffer), bufferSize));
  });
}

int32_t setData(const OwnerCall& call, int32_t slotId, uint64_t totalSize, size_t dataSize,
                const void* data, const DataInfo* info, size_t infoSize, const uint64_t* lastAuthor,
                const Stamp* lastStamp, void* reserved) {
  // The block must come in one call, so both sizes have to agree. holds() must stand before the
  // look at info->infoSize, because it is what rules out a null info.
  const bool isValid = totalSize == dataSize && data != nullptr && host::holds(info, infoSize) &&
                       info->infoSize <= kMaxInfoSize && reserved == nullptr;
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    const SlotKey key = request.keyOf(owner, slotId);
    // An empty slot has stamp 0, so a lastStamp that points to 0 means "write only if nothing is
    // stored". Check and write share one lock, so no other call can come between them.
    if (!store.data.read(key).change.meets(lastAuthor, lastStamp)) {
      return kErrorConditionNotMet;
    }
    // The author is the user of the calling context, who need not be the owner.
    store.data[key] = {store.newChange(request.context.account),
                       std::string(static_cast<const char*>(data), dataSize), *info};
    return 0;
  });
}

int32_t deleteData(const OwnerCall& call, const int32_t* slotIds, size_t count, void* reserved) {
  const bool isValid = slotIds != nullptr && reserved == nullptr;
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    // Erasing a slot that is empty or named twice does nothing, so the call still succeeds. A
    // request that has already read a slot keeps its snapshot.
    for (const int32_t slotId : std::span(slotIds, count)) {
      store.data.erase(request.keyOf(owner, slotId));
    }
    return 0;
  });
}

template <typename User>
int32_t getUsersDataStatus(const Call& call, bool isValid, const User* users, int32_t slotId,
                           DataStatus* statuses, size_t count) {
  // Users without data are skipped and the records are packed: if the second of three has none,
  // two records are filled and 2 is returned. Callers must match records by owner, not by index.
  // An unknown user ends the call with an error, though records before it are already written.
  return call.run(Storage::kUser, isValid, [&](const Request& request, const Store& store) {
    int32_t numFilled = 0;
    for (const User& user : std::span(users, count)) {
      const std::optional<Account> owner = host::findAccount(user);
      if (!owner) {
        return kErrorUserNotFound;
      }
      const auto found = store.data.find(request.keyOf(*owner, slotId));
      if (found != store.data.end()) {
        statuses[numFilled++] = statusOf(*owner, found->second);
      }
    }
    return numFilled;
  });
}

int32_t queryFriends(const Call& call, bool isValid, int32_t slotId, bool includeSelf,
                     SortOrder order, std::span<DataStatus> statuses,
                     const online::FriendsOption* option) {
  // inOrder() treats whatever is not kNewestFirst as oldest first, so other orders have to be
  // refused here.
  const bool isOrder = order == SortOrder::kNewestFirst || order == SortOrder::kOldestFirst;
  const auto inOrder = [&](const DataStatus& first, const DataStatus& second) {
    return order == SortOrder::kNewestFirst ? first.stamp > second.stamp
                                            : first.stamp < second.stamp;
  };
  return call.run(Storage::kUser, isValid && isOrder, [&](Request& request, const Store& store) {
    return reportFriends(request, store.data, slotId, includeSelf, statusOf, inOrder, statuses,
                         option);
  });
}

}  // namespace

// The alternates run the same code and differ only in the name that they pass on.
DEFINE_OWNER_FORMS_AND_ALTERNATES(getData,
                                  (int32_t slotId, DataStatus* status, size_t statusSize,
                                   void* buffer, size_t bufferSize, void* reserved),
                                  (slotId, status, statusSize, buffer, bufferSize, reserved))

DEFINE_OWNER_FORMS(setData,
                   (int32_t slotId, uint64_t totalSize, size_t dataSize, const void* data,
                    const DataInfo* info, size_t infoSize, const uint64_t* lastAuthor,
                    const Stamp* lastStamp, void* reserved),
                   (slotId, totalSize, dataSize, data, info, infoSize, lastAuthor, lastStamp,
                    reserved))

DEFINE_OWNER_FORMS(deleteData, (const int32_t* slotIds, size_t count, void* reserved),
                   (slotIds, count, reserved))

DEFINE_USERS_FORMS(getUsersDataStatus, DataStatus)
DEFINE_FRIENDS_FORM(getFriendsDataStatus, queryFriends, DataStatus)
DEFINE_FRIENDS_FORM(getFriendsDataStatusAlternate, queryFriends, DataStatus)

}  // namespace qev::inline platform::title_storage
