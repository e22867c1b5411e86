// The platform contexts that a service keeps for its users, in four slots. The slot's class says
// how a context is made and when it goes, and may carry more state of the same lifetime:
//
//   struct SomeSlot : ContextSlot {
//     static constexpr bool kIsPerServiceLabel = true;  // another label replaces the context
//     static constexpr bool kSurvivesSignOut = false;   // with true, only a log-out releases it
//
//     int32_t open();  // sets `context` for the slot's user and label, and returns a result
//     void close();
//   };
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "core/result.h"
#include "qev/toolkit/request.h"

namespace qev::toolkit::zul {

struct ContextSlot {
  int32_t userId = kNoUser;
  int32_t context = -1;
  uint32_t serviceLabel = UINT32_MAX;

  bool isFree() const { return userId == kNoUser; }
};

template <class Slot>
class ContextTable {
 public:
  static constexpr size_t kNumSlots = 4;

  // Finds the slot of the request's user, or opens the lowest free one. MAX_USERS_REACHED when
  // other users hold them all; a slot that fails to open stays free.
  int32_t acquire(const RequestBase& request, Slot*& slot) {
    slot = slotOf(request.userId);
    if (slot != nullptr) {
      if (!Slot::kIsPerServiceLabel || slot->serviceLabel == request.serviceLabel) {
        return kOk;
      }
      release(*slot);
    }
    slot = slotOf(kNoUser);
    RETURN_IF_FAILED(require(slot != nullptr, QEV_TOOLKIT_ZUL_V2_ERROR_MAX_USERS_REACHED));

    Slot opened;
    opened.userId = request.userId;
    opened.serviceLabel = request.serviceLabel;
    RETURN_IF_FAILED(opened.open());
    *slot = std::move(opened);
    return kOk;
  }

  void onUserRemoved(int32_t userId, bool loggedOut) {
    Slot* slot = slotOf(userId);
    if (slot != nullptr && (loggedOut || !Slot::kSurvivesSignOut)) {
      release(*slot);
    }
  }

  void releaseAll() { std::ranges::for_each(slots_, release); }

  // The free ones too.
  const std::array<Slot, kNumSlots>& slots() const { return slots_; }
  std::array<Slot, kNumSlots>& slots() { return slots_; }

 private:
  Slot* slotOf(int32_t userId) {
    const auto found = std::ranges::find(slots_, userId, &Slot::userId);
    return found != slots_.end() ? &*found : nullptr;
  }

  static void release(Slot& slot) {
    if (!slot.isFree()) {
      slot.close();
      slot = Slot();
    }
  }

  std::array<Slot, kNumSlots> slots_;
};

}  // namespace qev::toolkit::zul
