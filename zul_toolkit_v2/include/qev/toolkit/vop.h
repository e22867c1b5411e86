// The title's small storage: numbered slots that the title's makers fill and the game reads.
//
//   VopGetDataRequest request;
//   request.slotId = 2;
//   vopGetData(request, &response);  // response.get()->data
//
// qev/platform/title_storage.h has the records and the library's error codes, and request.h says
// what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/title_storage.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

struct VopGetDataRequest : Request<RequestType::kVopGetData> {
  title_storage::SmallDataOption option = {};  // counts only with `useOption`
  uint32_t slotId = 0;
  bool statusOnly = false;
  bool useOption = false;
};

struct VopDataFields : Payload<VopDataFields> {
  OwnedArray<uint8_t> data;
  title_storage::SmallDataStatus status = {};

  uint64_t dataSize() const { return data.size(); }
  bool isWholeCopyOf(const VopDataFields& source) const { return dataSize() == source.dataSize(); }
};
struct VopData : AllOrNothing<VopDataFields> {};

// An empty slot gives FAILED_TO_ALLOCATE unless `statusOnly` is set. After a failure the payload
// keeps what had been read.
QEV_EXPORT int32_t vopGetData(const VopGetDataRequest& request, Response<VopData>* response);

}  // namespace qev::toolkit::zul
