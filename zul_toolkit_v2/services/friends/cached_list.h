#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/memory_manager.h"
#include "core/result.h"
#include "qev/toolkit/friends.h"

namespace qev::toolkit::zul {

// A Friend whose presence list lies in the library pool, where a Friend's is the game's memory.
struct CachedFriend {
  UserProfile profile;
  OnlineStatus onlineStatus = OnlineStatus::kNone;
  Platform platform = Platform::kNone;
  PoolArray<PresenceInfo> presenceInfos;
};

// The ways into and out of the cache. Each fails only for lack of memory.
int32_t copyEntry(CachedFriend& to, const Friend& from);
int32_t copyEntry(Friend& to, const CachedFriend& from);
int32_t copyEntry(UserIdentity& to, const UserIdentity& from);

// One user's complete list of `Entry`, kept in the library pool as `Cached`.
template <class Entry, class Cached = Entry>
class CachedList {
 public:
  static constexpr size_t kCapacity = 2000;

  // Allocates room for kCapacity entries, unless that has been done.
  int32_t reserve() { return storage_.empty() ? storage_.allocate(kCapacity) : kOk; }

  // An empty list is never served.
  bool canServe() const { return !dirty_ && count_ != 0; }
  void markDirty() { dirty_ = true; }

  std::span<Cached> entries() { return {storage_.data(), count_}; }

  // On a failure `list` is left empty.
  int32_t copyTo(OwnedArray<Entry>& list) const {
    int32_t result = list.allocate(count_);
    for (size_t index = 0; result == kOk && index < count_; ++index) {
      result = copyEntry(list[index], storage_[index]);
    }
    if (result < 0) {
      list.reset();
    }
    return result;
  }

  // A list that is too long, or for which memory runs out, leaves the cache dirty.
  void refresh(const OwnedArray<Entry>& list) {
    discard();
    if (list.size() > storage_.size()) {
      return;
    }
    for (const Entry& entry : list) {
      if (copyEntry(storage_[count_++], entry) < 0) {
        discard();
        return;
      }
    }
    dirty_ = false;
  }

  // Releases what the entries own and keeps their room.
  void discard() {
    for (Cached& entry : entries()) {
      entry = Cached();
    }
    count_ = 0;
    dirty_ = true;
  }

 private:
  PoolArray<Cached> storage_;
  size_t count_ = 0;
  bool dirty_ = false;
};

}  // namespace qev::toolkit::zul
