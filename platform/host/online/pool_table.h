#pragma once

#include <memory>
#include <string_view>

#include "qev/platform/online_types.h"
#include "support/handle_table.h"

namespace qev::host {

// The contexts of a library that is given a pool. The stand-ins live on the process heap, so a
// pool reports its size and no use.
class PoolTable {
 public:
  PoolTable(std::string_view kind, int32_t invalidArgument, int32_t invalidId)
      : sizes_(kind), invalidArgument_(invalidArgument), invalidId_(invalidId) {}

  int32_t create(size_t size) {
    return size == 0 ? invalidArgument_ : sizes_.add(std::make_shared<size_t>(size));
  }

  int32_t destroy(int32_t id) { return sizes_.remove(id) ? 0 : invalidId_; }
  bool contains(int32_t id) const { return sizes_.find(id) != nullptr; }

  int32_t getStats(int32_t id, online::PoolStats* stats) const {
    if (stats == nullptr) {
      return invalidArgument_;
    }
    const std::shared_ptr<size_t> size = sizes_.find(id);
    if (!size) {
      return invalidId_;
    }
    *stats = {.poolSize = *size, .maxInUseSize = 0, .currentInUseSize = 0};
    return 0;
  }

 private:
  HandleTable<size_t> sizes_;
  const int32_t invalidArgument_;
  const int32_t invalidId_;
};

bool isHttpContext(int32_t contextId);

}  // namespace qev::host
