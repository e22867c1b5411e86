// What the three kinds of slot in the title storage stand-in share.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "online/stand_in.h"
#include "online/title_contexts.h"
#include "qev/platform/title_storage.h"

namespace qev::inline platform::title_storage {

struct Change {
  host::Account author{};
  Stamp stamp = 0;

  bool meets(const uint64_t* lastAuthor, const Stamp* lastStamp) const {
    return (lastAuthor == nullptr || *lastAuthor == author.accountId) &&
           (lastStamp == nullptr || *lastStamp == stamp);
  }
};

struct VariableSlot {
  Change change{};
  int64_t value = 0;
};

struct DataSlot {
  Change change{};
  std::string bytes{};
  DataInfo info{};
};

struct SlotKey {
  uint32_t serviceLabel;
  uint64_t owner;  // 0 in the small storage
  int64_t slotId;

  auto operator<=>(const SlotKey&) const = default;
};

template <typename Slot>
struct Slots : std::map<SlotKey, Slot> {
  // An empty slot where nothing is stored.
  Slot read(const SlotKey& key) const { return this->contains(key) ? this->at(key) : Slot(); }
};

struct Store {
  Slots<VariableSlot> variables;
  Slots<DataSlot> data;
  Slots<DataSlot> smallData;
  Stamp lastStamp = 0;

  Change newChange(const host::Account& author) { return {author, ++lastStamp}; }
};

enum class Storage { kSmall, kUser };

struct Context : host::TitleContext {
  Storage storage = Storage::kUser;
};

struct Request : host::TitleRequest<Context> {
  std::map<SlotKey, DataSlot> seen;

  SlotKey keyOf(const host::Account& owner, int64_t slotId) const {
    return {context.serviceLabel, owner.accountId, slotId};
  }

  // The slot as it was when this request first read it.
  const DataSlot& snapshotOf(const Slots<DataSlot>& slots, const SlotKey& key) {
    return seen.try_emplace(key, slots.read(key)).first->second;
  }
};

struct Library : host::TitleContexts<Request, kErrorInvalidId, kErrorAborted, kErrorNotSignedIn> {
  Library() : TitleContexts("title_storage::titleContext", "title_storage::request") {}
};

inline Library& library() { return host::immortal<Library>(); }

// One call of one form of an operation.
struct Call {
  std::string_view name;
  int32_t handle;

  // Runs `body` on the request and the store, which stays locked meanwhile.
  template <typename Body>
  int32_t run(Storage storage, bool hasValidArguments, Body body) const {
    return library().run(name, handle, [&](Request& request) {
      if (!hasValidArguments || request.context.storage != storage) {
        return kErrorInvalidArgument;
      }
      return body(request, *host::lockState<Store>());
    });
  }
};

// A call about one user's slots.
struct OwnerCall : Call {
  OwnerCall(Call call, AccountId accountId) : Call(call), owner(host::findAccount(accountId)) {}
  OwnerCall(Call call, OnlineIds onlineId)
      : Call(call), owner(onlineId != nullptr ? host::findAccount(*onlineId) : std::nullopt) {}

  template <typename Body>
  int32_t runOnOwner(bool hasValidArguments, Body body) const {
    return run(Storage::kUser, hasValidArguments, [&](Request& request, Store& store) {
      return owner ? body(request, store, *owner) : kErrorUserNotFound;
    });
  }

  std::optional<host::Account> owner;
};

// Fills the records of a query about friends. `recordOf` takes the owner and the slot.
template <typename Slot, typename Record, typename Precedes>
int32_t reportFriends(const Request& request, const Slots<Slot>& slots, int32_t slotId,
                      bool includeSelf, Record (*recordOf)(const host::Account&, const Slot&),
                      Precedes precedes, std::span<Record> records,
                      const online::FriendsOption* option) {
  std::vector<Record> found;
  for (const auto& [key, slot] : slots) {
    const std::optional<host::Account> owner = host::findAccount(key.owner);
    if (owner && key == request.keyOf(*owner, slotId) &&
        request.context.isAmongFriends(key.owner, includeSelf)) {
      found.push_back(recordOf(*owner, slot));
    }
  }
  std::stable_sort(found.begin(), found.end(), precedes);
  const auto page = host::friendsPageOf(found, option, records.size());
  std::ranges::copy(page, records.begin());
  return static_cast<int32_t>(page.size());
}

// The forms of an operation differ only in how they name users, and in the name that faults and
// logs know them by. Each passes its arguments on to the function that has the operation's name.
#define UNPACK(...) __VA_ARGS__

#define DEFINE_OWNER_FORM(operation, form, Owner, parameters, arguments)                       \
  int32_t operation##form(int32_t handle, Owner owner, UNPACK parameters) {                    \
    return operation({{"title_storage::" #operation #form, handle}, owner}, UNPACK arguments); \
  }

#define DEFINE_OWNER_FORMS(operation, parameters, arguments)                 \
  DEFINE_OWNER_FORM(operation, ByOnlineId, OnlineIds, parameters, arguments) \
  DEFINE_OWNER_FORM(operation, ByAccountId, AccountId, parameters, arguments)

#define DEFINE_OWNER_FORMS_AND_ALTERNATES(operation, parameters, arguments)           \
  DEFINE_OWNER_FORMS(operation, parameters, arguments)                                \
  DEFINE_OWNER_FORM(operation, ByOnlineIdAlternate, OnlineIds, parameters, arguments) \
  DEFINE_OWNER_FORM(operation, ByAccountIdAlternate, AccountId, parameters, arguments)

// Record names a type, which parentheses would not let the macros declare a pointer to.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define DEFINE_USERS_FORM(operation, form, Users, Record)                                    \
  int32_t operation##form(int32_t handle, Users users, int32_t slotId, Record* records,      \
                          size_t recordsSize, size_t count, void* reserved) {                \
    const bool isValid =                                                                     \
        users != nullptr && host::holds(records, recordsSize, count) && reserved == nullptr; \
    return operation({"title_storage::" #operation #form, handle}, isValid, users, slotId,   \
                     records, count);                                                        \
  }

#define DEFINE_USERS_FORMS(operation, Record)                          \
  DEFINE_USERS_FORM(operation, ByOnlineId, OnlineIds, Record)          \
  DEFINE_USERS_FORM(operation, ByOnlineIdAlternate, OnlineIds, Record) \
  DEFINE_USERS_FORM(operation, ByAccountId, AccountIds, Record)        \
  DEFINE_USERS_FORM(operation, ByAccountIdAlternate, AccountIds, Record)

#define DEFINE_FRIENDS_FORM(name, query, Record)                                              \
  int32_t name(int32_t handle, int32_t slotId, uint8_t includeSelf, SortOrder order,          \
               Record* records, size_t recordsSize, size_t limit,                             \
               const online::FriendsOption* option) {                                         \
    const bool isValid = host::holds(records, recordsSize, limit) && host::isValid(option);   \
    return query({"title_storage::" #name, handle}, isValid, slotId, includeSelf != 0, order, \
                 {records, limit}, option);                                                   \
  }
// NOLINTEND(bugprone-macro-parentheses)

}  // namespace qev::inline platform::title_storage
