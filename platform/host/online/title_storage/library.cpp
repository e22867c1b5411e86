// Contexts, requests and the small storage.
#include "library.h"

#include "qev/host/small_storage.h"

namespace qev::inline platform::title_storage {
namespace {

// The module check comes first, so an unloaded module is reported even for an unknown user. The
// storage kind is fixed here and copied into each request, and Call::run() refuses a request of
// the other kind.
int32_t createContext(Storage storage, uint32_t serviceLabel, int32_t userId) {
  if (!sysmodule::isModuleLoaded(kModuleId)) {
    return sysmodule::kErrorNotLoaded;
  }
  return library().createContext(serviceLabel, userId, {{}, storage});
}

// With 10 bytes, offset 4 and length 3 give bytes 4 to 6. Length 0 means up to the end.
std::string_view partOf(std::string_view bytes, const SmallDataOption* option) {
  if (option == nullptr) {
    return bytes;
  }
  // Clamped because removing more than the view holds is undefined. An offset past the end gives
  // an empty part.
  bytes.remove_prefix(std::min<uint64_t>(option->offset, bytes.size()));
  return option->length != 0 ? bytes.substr(0, option->length) : bytes;
}

}  // namespace

int32_t createSmallStorageContext(uint32_t serviceLabel, int32_t userId) {
  QEV_HOST_ENTER("title_storage::createSmallStorageContext");
  return createContext(Storage::kSmall, serviceLabel, userId);
}

int32_t createUserStorageContext(uint32_t serviceLabel, int32_t userId) {
  QEV_HOST_ENTER("title_storage::createUserStorageContext");
  return createContext(Storage::kUser, serviceLabel, userId);
}

int32_t deleteTitleContext(int32_t context) {
  QEV_HOST_ENTER_RELIABLE("title_storage::deleteTitleContext");
  // Also aborts and destroys the requests made from this context.
  return library().deleteContext(context);
}

int32_t createRequest(int32_t context) {
  QEV_HOST_ENTER("title_storage::createRequest");
  return library().createRequest(context);
}

int32_t deleteRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("title_storage::deleteRequest");
  return library().deleteRequest(handle);
}

int32_t abortRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("title_storage::abortRequest");
  return library().abortRequest(handle);
}

int32_t getSmallData(int32_t handle, uint32_t slotId, SmallDataStatus* status, size_t statusSize,
                     void* buffer, size_t bufferSize, const SmallDataOption* option) {
  const Call call{"title_storage::getSmallData", handle};
  const bool isValid = host::holds(status, statusSize) && (buffer == nullptr) == (bufferSize == 0);
  return call.run(Storage::kSmall, isValid, [&](Request& request, const Store& store) {
    // The empty account yields owner 0, the key that setSmallStorageSlot() writes to. Thanks to
    // the snapshot, pieces read at successive offsets by one request come from the same version.
    const DataSlot& slot = request.snapshotOf(store.smallData, request.keyOf({}, slotId));
    const std::string_view part = partOf(slot.bytes, option);
    *status = {slot.change.stamp, slot.bytes.size(), part.size()};
    // The return value is 0 and not a count. The status gives the size of the whole slot and of
    // the chosen part, even where the buffer takes less.
    part.copy(static_cast<char*>(buffer), bufferSize);
    return 0;
  });
}

}  // namespace qev::inline platform::title_storage

namespace qev::host {

void setSmallStorageSlot(uint32_t serviceLabel, uint32_t slotId, std::string bytes) {
  const auto store = lockState<title_storage::Store>();
  // Takes a new stamp although there is no author, so that the slot does not pass for an empty
  // one.
  store->smallData[{serviceLabel, 0, slotId}] = {store->newChange({}), std::move(bytes)};
}

}  // namespace qev::host
