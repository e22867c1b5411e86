#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "qev/host/faults.h"

namespace qev::host {

// The objects behind one kind of numbered handle. Handles are above 1 and never reused, so a stale
// one finds nothing. An object outlives its handle for as long as a running call holds it.
template <typename T, typename Handle = int32_t>
class HandleTable {
 public:
  // `kind` is the name that liveHandles() counts them under.
  explicit HandleTable(std::string_view kind) : kind_(kind) {}

  Handle add(std::shared_ptr<T> object) {
    countHandles(kind_, +1);
    const std::lock_guard lock(mutex_);
    objects_.emplace(next_, std::move(object));
    return next_++;
  }

  std::shared_ptr<T> find(Handle handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = objects_.find(handle);
    return found != objects_.end() ? found->second : nullptr;
  }

  // Returns what the handle stood for, or null.
  std::shared_ptr<T> remove(Handle handle) {
    const std::lock_guard lock(mutex_);
    auto entry = objects_.extract(handle);
    if (entry.empty()) {
      return nullptr;
    }
    countHandles(kind_, -1);
    return std::move(entry.mapped());
  }

  // Oldest first.
  std::vector<std::pair<Handle, std::shared_ptr<T>>> snapshot() const {
    const std::lock_guard lock(mutex_);
    return {objects_.begin(), objects_.end()};
  }

 private:
  const std::string_view kind_;
  mutable std::mutex mutex_;
  std::map<Handle, std::shared_ptr<T>> objects_;
  Handle next_ = 2;
};

// Counts the object that it is a member of as a live handle, for handles that are plain pointers.
class LiveHandle {
 public:
  explicit LiveHandle(std::string_view kind) : kind_(kind) { countHandles(kind_, +1); }
  ~LiveHandle() { countHandles(kind_, -1); }
  LiveHandle(const LiveHandle&) = delete;
  LiveHandle& operator=(const LiveHandle&) = delete;

 private:
  const std::string_view kind_;
};

}  // namespace qev::host
