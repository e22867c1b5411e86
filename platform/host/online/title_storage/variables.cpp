/*
 * Keeps one signed 64-bit number per user and slot, and sets, reads, adds to, conditionally
 * replaces and ranks these numbers. Adding and conditional setting each supply a small function
 * from the old value to the new one, and updateVariable() does the rest. The store stays locked
 * while a lambda runs, so reading, deciding and writing are one step to other callers. Nothing
 * here uses the request's snapshot, so each read sees the current value.
 */
#include "library.h"

namespace qev::inline platform::title_storage {
namespace {

using host::Account;

// A stored 0 and a variable never set both have value 0, and only isSet, derived from the stamp,
// tells them apart. previousValue repeats the current value here, and updateVariable() replaces it
// afterwards.
Variable variableOf(const Account& owner, const VariableSlot& slot) {
  return {.owner = host::onlineIdOf(owner),
          .author = host::onlineIdOf(slot.change.author),
          .ownerAccountId = owner.accountId,
          .authorAccountId = slot.change.author.accountId,
          .value = slot.value,
          .previousValue = slot.value,
          .stamp = slot.change.stamp,
          .isSet = slot.change.stamp != 0 ? 1U : 0U,
          .reserved = {}};
}

// Empty for a number that is no operator.
std::optional<bool> compare(int64_t stored, Operator comparison, int64_t comparand) {
  // The stored value stands on the left: kLess with 3 stored and comparand 5 is true.
  switch (comparison) {
    case Operator::kEqual:
      return stored == comparand;
    case Operator::kNotEqual:
      return stored != comparand;
    case Operator::kLess:
      return stored < comparand;
    case Operator::kLessOrEqual:
      return stored <= comparand;
    case Operator::kGreater:
      return stored > comparand;
    case Operator::kGreaterOrEqual:
      return stored >= comparand;
  }
  return std::nullopt;
}

// The comparisons are strict, as sorting requires, so neither of two equal values precedes the
// other. The stable sort then leaves them in the order of the store's keys, which is by ascending
// account id of the owner.
bool precedes(const Variable& first, const Variable& second, SortOrder order) {
  switch (order) {
    case SortOrder::kNewestFirst:
      return first.stamp > second.stamp;
    case SortOrder::kOldestFirst:
      return first.stamp < second.stamp;
    case SortOrder::kHighestFirst:
      return first.value > second.value;
    case SortOrder::kLowestFirst:
      return first.value < second.value;
  }
  return false;
}

int32_t setVariables(const OwnerCall& call, const int32_t* slotIds, const int64_t* values,
                     size_t count, void* reserved) {
  const bool isValid = slotIds != nullptr && values != nullptr && reserved == nullptr;
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    // One change serves the whole call, so all its variables share a stamp and an author. There is
    // no condition to meet, and if a slot is named twice the later value wins: slots 1, 2, 1 with
    // values 5, 6, 7 leave 7 in slot 1.
    const Change change = store.newChange(request.context.account);
    for (size_t index = 0; index < count; ++index) {
      store.variables[request.keyOf(owner, slotIds[index])] = {change, values[index]};
    }
    return 0;
  });
}

int32_t getVariables(const OwnerCall& call, const int32_t* slotIds, Variable* variables,
                     size_t variablesSize, size_t count, void* reserved) {
  const bool isValid =
      slotIds != nullptr && host::holds(variables, variablesSize, count) && reserved == nullptr;
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    // Records keep the order of slotIds. A variable never set gets a record with isSet 0, so the
    // result is the full count.
    for (size_t index = 0; index < count; ++index) {
      const SlotKey key = request.keyOf(owner, slotIds[index]);
      variables[index] = variableOf(owner, store.variables.read(key));
    }
    return static_cast<int32_t>(count);
  });
}

// `next` takes the stored value, and gives the one to store or nothing.
template <typename Next>
int32_t updateVariable(const OwnerCall& call, bool isValid, int32_t slotId,
                       const uint64_t* lastAuthor, const Stamp* lastStamp, Variable* variable,
                       Next next) {
  return call.runOnOwner(isValid, [&](Request& request, Store& store, const Account& owner) {
    const SlotKey key = request.keyOf(owner, slotId);
    // A copy, because the write below replaces the slot while its old value is still needed for
    // previousValue.
    const VariableSlot before = store.variables.read(key);
    // Without a stored variable the stamp compared is 0. On a mismatch the caller's record stays
    // untouched and no stamp is used up.
    if (!before.change.meets(lastAuthor, lastStamp)) {
      return kErrorConditionNotMet;
    }
    // If `next` gives nothing, the old author and stamp stay, and the call still returns 0. The
    // caller learns from the record whether anything was written.
    if (const std::optional<int64_t> value = next(before.value)) {
      store.variables[key] = {store.newChange(request.context.account), *value};
    }
    *variable = variableOf(owner, store.variables.read(key));
    // Has to follow variableOf(), which has just put the new value here. Adding 3 to a stored 5
    // reports value 8 and previousValue 5.
    variable->previousValue = before.value;
    return 0;
  });
}

int32_t addToVariable(const OwnerCall& call, int32_t slotId, int64_t amount,
                      const uint64_t* lastAuthor, const Stamp* lastStamp, Variable* variable,
                      size_t variableSize, void* reserved) {
  const bool isValid = host::holds(variable, variableSize) && reserved == nullptr;
  const auto add = [&](int64_t stored) {
    // Signed overflow would be undefined, so the sum is made unsigned and wraps: the largest value
    // plus 1 becomes the smallest. A negative amount subtracts, and a variable never set counts
    // from 0.
    return static_cast<int64_t>(static_cast<uint64_t>(stored) + static_cast<uint64_t>(amount));
  };
  return updateVariable(call, isValid, slotId, lastAuthor, lastStamp, variable, add);
}

int32_t trySetVariable(const OwnerCall& call, int32_t slotId, Operator comparison, int64_t value,
                       const uint64_t* comparand, const uint64_t* lastAuthor,
                       const Stamp* lastStamp, Variable* variable, size_t variableSize,
                       void* reserved) {
  // Compares two zeros only to learn whether the operator exists. The lambda below relies on this
  // when it dereferences the result of compare() without a check.
  const bool isValid = compare(0, comparison, 0).has_value() &&
                       host::holds(variable, variableSize) && reserved == nullptr;
  const auto setIfTrue = [&](int64_t stored) {
    // Without a comparand, the new value itself is compared. With kLess, a stored 10 and value 15
    // store 15, while a stored 20 stays, which keeps a running maximum. A comparand is read as
    // signed, so one with all bits set means -1.
    const int64_t other = comparand != nullptr ? static_cast<int64_t>(*comparand) : value;
    return *compare(stored, comparison, other) ? std::optional(value) : std::nullopt;
  };
  return updateVariable(call, isValid, slotId, lastAuthor, lastStamp, variable, setIfTrue);
}

template <typename User>
int32_t getUsersVariable(const Call& call, bool isValid, const User* users, int32_t slotId,
                         Variable* variables, size_t count) {
  return call.run(Storage::kUser, isValid, [&](const Request& request, const Store& store) {
    // Each user gets a record at the same index, even with nothing set, so unlike the data query
    // no one is skipped. An unknown user ends the call with an error after earlier records have
    // been written.
    for (size_t index = 0; index < count; ++index) {
      const std::optional<Account> owner = host::findAccount(users[index]);
      if (!owner) {
        return kErrorUserNotFound;
      }
      variables[index] = variableOf(*owner, store.variables.read(request.keyOf(*owner, slotId)));
    }
    return static_cast<int32_t>(count);
  });
}

int32_t queryFriends(const Call& call, bool isValid, int32_t slotId, bool includeSelf,
                     SortOrder order, std::span<Variable> variables,
                     const online::FriendsOption* option) {
  // Relies on the four orders being numbered in a row. One added between them also needs a case in
  // precedes(), which would otherwise treat all records as equal.
  const bool isOrder = order >= SortOrder::kNewestFirst && order <= SortOrder::kLowestFirst;
  const auto inOrder = [&](const Variable& first, const Variable& second) {
    return precedes(first, second, order);
  };
  // Only users with a stored variable in this slot are found, and sorting comes before paging.
  // With 5 found, offset 3 and limit 10, the last 2 records are filled, 2 is returned, and the
  // option's total, if asked for, is 5.
  return call.run(Storage::kUser, isValid && isOrder, [&](Request& request, const Store& store) {
    return reportFriends(request, store.variables, slotId, includeSelf, variableOf, inOrder,
                         variables, option);
  });
}

}  // namespace

// setVariables() has no alternates, while the other three operations on one owner have one for
// each way of naming that owner.
DEFINE_OWNER_FORMS(setVariables,
                   (const int32_t* slotIds, const int64_t* values, size_t count, void* reserved),
                   (slotIds, values, count, reserved))

DEFINE_OWNER_FORMS_AND_ALTERNATES(getVariables,
                                  (const int32_t* slotIds, Variable* variables,
                                   size_t variablesSize, size_t count, void* reserved),
                                  (slotIds, variables, variablesSize, count, reserved))

DEFINE_OWNER_FORMS_AND_ALTERNATES(addToVariable,
                                  (int32_t slotId, int64_t amount, const uint64_t* lastAuthor,
                                   const Stamp* lastStamp, Variable* variable, size_t variableSize,
                                   void* reserved),
                                  (slotId, amount, lastAuthor, lastStamp, variable, variableSize,
                                   reserved))

DEFINE_OWNER_FORMS_AND_ALTERNATES(trySetVariable,
                                  (int32_t slotId, Operator comparison, int64_t value,
                                   const uint64_t* comparand, const uint64_t* lastAuthor,
                                   const Stamp* lastStamp, Variable* variable, size_t variableSize,
                                   void* reserved),
                                  (slotId, comparison, value, comparand, lastAuthor, lastStamp,
                                   variable, variableSize, reserved))

DEFINE_USERS_FORMS(getUsersVariable, Variable)
DEFINE_FRIENDS_FORM(getFriendsVariable, queryFriends, Variable)
DEFINE_FRIENDS_FORM(getFriendsVariableAlternate, queryFriends, Variable)

}  // namespace qev::inline platform::title_storage
