// Event flags and event queues.

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <set>

#include "qev/host/kernel.h"
#include "support/entry.h"
#include "support/handle_table.h"
#include "support/immortal.h"

namespace qev::inline platform::kernel {
namespace {

using Lock = std::unique_lock<std::mutex>;

// The mutex guards every field, those of derived types too. A waiter reads `deleted` after its
// object has left the table, so the object must outlive its table entry.
struct Waitable {
  std::mutex mutex;
  std::condition_variable changed;
  bool deleted = false;
};

struct EventFlag : Waitable {
  uint64_t bits = 0;
  // A count and not a flag, so that a cancellation ends only the waits already under way.
  uint64_t cancellations = 0;

  bool tryTake(uint64_t wanted) {
    // All wanted bits must be set, and taking them clears them. With bits 0b0111, wanting 0b0101
    // leaves 0b0010; with bits 0b0001 the same request fails and changes nothing.
    if ((bits & wanted) != wanted) {
      return false;
    }
    bits &= ~wanted;
    return true;
  }
};

struct EventQueue : Waitable {
  std::set<uint64_t> userEvents;
  std::deque<Event> pending;

  void post(const Event& event) {
    const bool isPending = std::ranges::any_of(pending, [&](const Event& other) {
      return other.filter == event.filter && other.id == event.id;
    });
    // On a match the new event is dropped whole: the older one keeps its place and its contents.
    if (!isPending) {
      pending.push_back(event);
    }
  }
};

// Handles to objects that are used under their own lock.
template <typename T>
struct WaitableTable : host::HandleTable<T, uint64_t> {
  using host::HandleTable<T, uint64_t>::HandleTable;

  template <typename Action>
  int32_t use(uint64_t handle, Action action) {
    const auto object = this->find(handle);
    if (object == nullptr) {
      return kErrorBadHandle;
    }
    // The action gets the lock too, so that it can sleep on `changed`, which frees the mutex for
    // other callers meanwhile.
    Lock lock(object->mutex);
    return action(*object, lock);
  }

  // Changes the object and wakes its waiters.
  template <typename Change>
  int32_t update(uint64_t handle, Change change) {
    return use(handle, [&](T& object, Lock&) {
      change(object);
      object.changed.notify_all();
      return 0;
    });
  }

  // Ends the waits on the object. Only one of two concurrent calls finds it.
  int32_t destroy(uint64_t handle) {
    // Leaving the table first turns new callers away. Setting `deleted` under the lock then means
    // no waiter can miss the wake-up between its check and its sleep.
    const auto object = this->remove(handle);
    if (object == nullptr) {
      return kErrorBadHandle;
    }
    const Lock lock(object->mutex);
    object->deleted = true;
    object->changed.notify_all();
    return 0;
  }
};

struct Tables {
  WaitableTable<EventFlag> flags{"kernel::eventFlag"};
  WaitableTable<EventQueue> queues{"kernel::eventQueue"};
};

WaitableTable<EventFlag>& flags() { return host::immortal<Tables>().flags; }
WaitableTable<EventQueue>& queues() { return host::immortal<Tables>().queues; }

}  // namespace

int32_t createEventFlag(EventFlagHandle* flag, const char* /*name*/, uint64_t initialBits) {
  QEV_HOST_ENTER("kernel::createEventFlag");
  auto object = std::make_shared<EventFlag>();
  // Needs no lock: no other thread can reach the object until it is in the table.
  object->bits = initialBits;
  *flag = flags().add(std::move(object));
  return 0;
}

int32_t deleteEventFlag(EventFlagHandle flag) {
  QEV_HOST_ENTER_RELIABLE("kernel::deleteEventFlag");
  return flags().destroy(flag);
}

int32_t waitEventFlag(EventFlagHandle flag, uint64_t bits) {
  QEV_HOST_ENTER_RELIABLE("kernel::waitEventFlag");
  return flags().use(flag, [&](EventFlag& object, Lock& lock) {
    // If the count is 3 here, a cancellation makes it 4 and ends this wait; a wait that begins
    // afterwards starts from 4 and is unaffected.
    const uint64_t cancellations = object.cancellations;
    while (!object.deleted) {
      // Checked before the bits, so a cancelled waiter fails even when the new bits would satisfy
      // it.
      if (object.cancellations != cancellations) {
        return kErrorCancelled;
      }
      if (object.tryTake(bits)) {
        return 0;
      }
      // Waking proves nothing: another waiter may have taken the bits first, so the loop checks
      // everything again.
      object.changed.wait(lock);
    }
    return kErrorBadHandle;
  });
}

int32_t pollEventFlag(EventFlagHandle flag, uint64_t bits) {
  QEV_HOST_ENTER_RELIABLE("kernel::pollEventFlag");
  // Success consumes the bits, just as a wait does.
  return flags().use(
      flag, [&](EventFlag& object, Lock&) { return object.tryTake(bits) ? 0 : kErrorBusy; });
}

int32_t setEventFlag(EventFlagHandle flag, uint64_t bits) {
  QEV_HOST_ENTER_RELIABLE("kernel::setEventFlag");
  // Every waiter wakes, but if two want the same bit, the first to get the lock clears it and the
  // other sleeps on.
  return flags().update(flag, [&](EventFlag& object) { object.bits |= bits; });
}

int32_t clearEventFlag(EventFlagHandle flag, uint64_t bits) {
  QEV_HOST_ENTER_RELIABLE("kernel::clearEventFlag");
  return flags().update(flag, [&](EventFlag& object) { object.bits &= ~bits; });
}

int32_t cancelEventFlag(EventFlagHandle flag, uint64_t newBits) {
  QEV_HOST_ENTER_RELIABLE("kernel::cancelEventFlag");
  return flags().update(flag, [&](EventFlag& object) {
    object.bits = newBits;
    ++object.cancellations;
  });
}

int32_t createEventQueue(EventQueueHandle* queue, const char* /*name*/) {
  QEV_HOST_ENTER("kernel::createEventQueue");
  *queue = queues().add(std::make_shared<EventQueue>());
  return 0;
}

int32_t deleteEventQueue(EventQueueHandle queue) {
  QEV_HOST_ENTER_RELIABLE("kernel::deleteEventQueue");
  return queues().destroy(queue);
}

int32_t addUserEvent(EventQueueHandle queue, uint64_t id) {
  QEV_HOST_ENTER_RELIABLE("kernel::addUserEvent");
  // Adding an id twice has no further effect and still returns 0.
  return queues().update(queue, [&](EventQueue& object) { object.userEvents.insert(id); });
}

int32_t triggerUserEvent(EventQueueHandle queue, uint64_t id) {
  QEV_HOST_ENTER_RELIABLE("kernel::triggerUserEvent");
  // Not `update`, because an id that was never added has to return an error without waking anyone.
  return queues().use(queue, [&](EventQueue& object, Lock&) {
    if (!object.userEvents.contains(id)) {
      return kErrorNotFound;
    }
    // The id stays registered after delivery and can be triggered again. Triggers that come before
    // the event is fetched merge into one.
    object.post({.id = id, .filter = kUserEventFilter});
    object.changed.notify_all();
    return 0;
  });
}

int32_t waitEvent(EventQueueHandle queue, Event* event, uint32_t timeoutMicroseconds) {
  QEV_HOST_ENTER_RELIABLE("kernel::waitEvent");
  return queues().use(queue, [&](EventQueue& object, Lock& lock) {
    const auto isReady = [&] { return object.deleted || !object.pending.empty(); };
    if (timeoutMicroseconds == kWaitForever) {
      // The predicate is tested before sleeping, here and in the timed wait, so a queue with a
      // pending event returns at once, even with a timeout of 0.
      object.changed.wait(lock, isReady);
    } else if (!object.changed.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds),
                                        isReady)) {
      return kErrorTimedOut;
    }
    // Deletion wins over events still pending, which are then lost to the waiters.
    if (object.deleted) {
      return kErrorBadHandle;
    }
    *event = object.pending.front();
    object.pending.pop_front();
    return 0;
  });
}

}  // namespace qev::inline platform::kernel

namespace qev::host {

bool isEventQueue(kernel::EventQueueHandle queue) {
  return kernel::queues().find(queue) != nullptr;
}

int32_t postEvent(kernel::EventQueueHandle queue, const kernel::Event& event) {
  // Unlike triggerUserEvent, this asks for no registered id.
  return kernel::queues().update(queue, [&](kernel::EventQueue& object) { object.post(event); });
}

}  // namespace qev::host
