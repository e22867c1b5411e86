/*
 * Keeps one simulated network connection and tells registered callbacks about changes to it. The
 * host functions at the end set the state, the items and the NAT data, which the net_ctl getters
 * read back under the same lock. Events do not reach callbacks directly: they wait until
 * pumpToolkitCallbacks takes them and calls each registered slot.
 */
#include "qev/platform/net_ctl.h"

#include <map>

#include "qev/host/network.h"
#include "stand_in.h"

namespace qev::inline platform::net_ctl {
namespace {

struct Connection {
  // Counts as connected from the start, before connectNetwork is called.
  State state = State::kConnected;
  std::map<uint32_t, std::string> items;
  NatInfo natInfo{};
};

using Callback = host::CallbackSlot<EventCallback>;

struct Callbacks : host::HandleTable<Callback> {
  Callbacks() : HandleTable("net_ctl::callback") {}
};

Callbacks& callbacks() { return host::immortal<Callbacks>(); }

void change(State state, Event event) {
  // Stored before the event is posted, so a callback that asks getState on hearing it sees the new
  // state. The lock lasts only for this statement.
  host::lockState<Connection>()->state = state;
  host::postToPump(event);
}

}  // namespace

int32_t getState(State* state) {
  QEV_HOST_ENTER("net_ctl::getState");
  if (state == nullptr) {
    return kErrorInvalidArgument;
  }
  *state = host::lockState<Connection>()->state;
  return 0;
}

int32_t getItem(uint32_t number, Item* item) {
  QEV_HOST_ENTER("net_ctl::getItem");
  // Both ends of the range are valid numbers.
  if (number < kFirstItem || number > kLastItem || item == nullptr) {
    return kErrorInvalidArgument;
  }
  *item = {};
  // Copies at most the size of the buffer, cuts off the rest and adds no terminator. The zeroing
  // above fills what a shorter value leaves.
  host::lockState<Connection>()->items[number].copy(reinterpret_cast<char*>(item->bytes),
                                                    sizeof(item->bytes));
  return 0;
}

int32_t getNatInfo(NatInfo* natInfo) {
  QEV_HOST_ENTER("net_ctl::getNatInfo");
  // The caller has to set `size` before the call.
  if (natInfo == nullptr || natInfo->size != sizeof(NatInfo)) {
    return kErrorInvalidArgument;
  }
  *natInfo = host::lockState<Connection>()->natInfo;
  // The copy has just overwritten the size with the stored one.
  natInfo->size = sizeof(NatInfo);
  return 0;
}

int32_t registerToolkitCallback(EventCallback callback, void* userArgument, int32_t* callbackId) {
  QEV_HOST_ENTER("net_ctl::registerToolkitCallback");
  if (callback == nullptr || callbackId == nullptr) {
    return kErrorInvalidArgument;
  }
  auto slot = std::make_shared<Callback>();
  // Set before the slot enters the table, so the pump does not meet an unset one.
  slot->set(callback, userArgument);
  *callbackId = callbacks().add(std::move(slot));
  return 0;
}

int32_t unregisterToolkitCallback(int32_t callbackId) {
  QEV_HOST_ENTER_RELIABLE("net_ctl::unregisterToolkitCallback");
  const std::shared_ptr<Callback> slot = callbacks().remove(callbackId);
  // An id that yields no slot and a slot whose clear returns false give the same error.
  return slot && slot->clear() ? 0 : kErrorInvalidId;
}

int32_t pumpToolkitCallbacks() {
  QEV_HOST_ENTER_RELIABLE("net_ctl::pumpToolkitCallbacks");
  for (const Event event : host::takePumpedEvents<Event>()) {
    // Taken anew for each event, so callbacks registered or removed during one event count for the
    // next.
    for (const auto& [id, slot] : callbacks().snapshot()) {
      slot->call(event);
    }
  }
  return 0;
}

}  // namespace qev::inline platform::net_ctl

namespace qev::host {

void connectNetwork() { net_ctl::change(net_ctl::State::kConnected, net_ctl::Event::kConnected); }

void disconnectNetwork() {
  net_ctl::change(net_ctl::State::kDisconnected, net_ctl::Event::kLinkLost);
}

// Posts the event alone; getState keeps its answer.
void raiseNetworkEvent(net_ctl::Event event) { postToPump(event); }

// Takes any number, but getItem refuses those outside its range.
void setNetworkItem(uint32_t number, std::string bytes) {
  lockState<net_ctl::Connection>()->items[number] = std::move(bytes);
}

void setNatInfo(const net_ctl::NatInfo& natInfo) {
  lockState<net_ctl::Connection>()->natInfo = natInfo;
}

}  // namespace qev::host
