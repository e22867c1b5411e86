/*
 * Handles the requests on variables. Each handler makes its library call inside
 * runUserStorageRequest, which opens the request first and turns positive results into kOk.
 * Handlers that return variables allocate the payload's array up front, and the library writes
 * straight into it. A StorageOperation picks the library function from the form of the target or
 * users and from alternateQuery; the friends query, which names no user, chooses between its two
 * functions itself.
 */
#include <array>

#include "services/common/optional_values.h"
#include "services/rix/operation.h"
#include "services/rix/rix_service.h"

namespace qev::toolkit::zul {
namespace {

using title_storage::Operator;
using title_storage::Variable;

// The alternate pointers stay null, so a request used with this must not have alternateQuery set:
// operator() would call the null pointer.
constexpr StorageOperation kSetVariables{title_storage::setVariablesByOnlineId,
                                         title_storage::setVariablesByAccountId};
constexpr StorageOperation kGetVariables{title_storage::getVariablesByOnlineId,
                                         title_storage::getVariablesByAccountId,
                                         title_storage::getVariablesByOnlineIdAlternate,
                                         title_storage::getVariablesByAccountIdAlternate};
constexpr StorageOperation kAddToVariable{title_storage::addToVariableByOnlineId,
                                          title_storage::addToVariableByAccountId,
                                          title_storage::addToVariableByOnlineIdAlternate,
                                          title_storage::addToVariableByAccountIdAlternate};
constexpr StorageOperation kTrySetVariable{title_storage::trySetVariableByOnlineId,
                                           title_storage::trySetVariableByAccountId,
                                           title_storage::trySetVariableByOnlineIdAlternate,
                                           title_storage::trySetVariableByAccountIdAlternate};
constexpr StorageOperation kGetUsersVariable{title_storage::getUsersVariableByOnlineId,
                                             title_storage::getUsersVariableByAccountId,
                                             title_storage::getUsersVariableByOnlineIdAlternate,
                                             title_storage::getUsersVariableByAccountIdAlternate};

// By RixCompareOperator, from kEqual on. The library numbers them in another order.
constexpr std::array kLibraryOperators = {Operator::kEqual,   Operator::kNotEqual,
                                          Operator::kGreater, Operator::kGreaterOrEqual,
                                          Operator::kLess,    Operator::kLessOrEqual};

// Only negative results are failures. A count of zero or more passes through and leaves the
// payload as it is.
template <class T>
int32_t resetOnFailure(T& payload, int32_t result) {
  if (result < 0) {
    payload.reset();
  }
  return result;
}

}  // namespace

int32_t RixService::setVariables(const RixSetVariablesRequest& request, Empty&,
                                 RequestMessage& message) {
  // The game gives pairs of slot and value, but the library takes two parallel arrays in which the
  // same index means the same variable. Both are filled before the request is opened, and they
  // live until the call has returned.
  PoolArray<int32_t> slotIds;
  PoolArray<int64_t> values;
  RETURN_IF_FAILED(slotIds.allocate(request.numVariables));
  RETURN_IF_FAILED(values.allocate(request.numVariables));
  for (uint32_t index = 0; index < request.numVariables; ++index) {
    slotIds[index] = request.variables[index].slotId;
    values[index] = request.variables[index].value;
  }
  return runUserStorageRequest(message, [&](int32_t handle) {
    return kSetVariables(handle, request, slotIds.data(), values.data(), values.size(), nullptr);
  });
}

int32_t RixService::getVariables(const RixGetVariablesRequest& request, RixVariables& payload,
                                 RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    // Runs once the request is open, so a failure to open it comes before the payload is touched.
    RETURN_IF_FAILED(payload.variables.allocate(request.numSlots));
    payload.alternateQuery = request.alternateQuery;
    // The library is told the size of the array both in bytes and in entries, and both must come
    // from the count used to allocate it.
    const int32_t result =
        kGetVariables(handle, request, request.slotIds, payload.variables.data(),
                      request.numSlots * sizeof(Variable), request.numSlots, nullptr);
    return resetOnFailure(payload, result);
  });
}

int32_t RixService::getFriendsVariable(const RixGetFriendsVariableRequest& request,
                                       RixFriendsVariables& payload, RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    OwnedArray<Variable>& variables = payload.variables.variables;
    RETURN_IF_FAILED(variables.allocate(request.limit));
    const online::FriendsOption option = friendsOptionOf(request, payload);
    const auto query = request.alternateQuery ? title_storage::getFriendsVariableAlternate
                                              : title_storage::getFriendsVariable;
    // The result is the number of friends' entries written, at most `limit`, or a negative error.
    const int32_t numFilled =
        query(handle, request.slotId, request.queryFlag, request.queryMode, variables.data(),
              request.limit * sizeof(Variable), request.limit, &option);
    // Past this line the count is not negative, so the cast below cannot turn an error code into a
    // large number.
    RETURN_IF_FAILED(resetOnFailure(payload, numFilled));

    // The game keeps a block of just the size that is in use.
    if (static_cast<uint32_t>(numFilled) < request.limit) {
      // The source is the array's own block, so assign has to read it before letting it go. With a
      // limit of 100 and 3 entries found, a block of 3 remains.
      RETURN_IF_FAILED(variables.assign(variables.data(), numFilled));
    }
    payload.variables.alternateQuery = request.alternateQuery;
    return kOk;
  });
}

int32_t RixService::addToAndGetVariable(const RixAddToAndGetVariableRequest& request,
                                        RixVariables& payload, RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    payload.alternateQuery = request.alternateQuery;
    RETURN_IF_FAILED(payload.variables.allocate(1));
    // The library takes the two conditions in the reverse of the request's order: the last author,
    // optionalValue2, goes before the stamp, optionalValue1. A zero is passed as null, meaning no
    // condition.
    const int32_t result = kAddToVariable(handle, request, request.slotId, request.value,
                                          addressUnlessZero(request.optionalValue2),
                                          addressUnlessZero(request.optionalValue1),
                                          payload.variables.data(), sizeof(Variable), nullptr);
    // A reset also clears the alternateQuery set above.
    return resetOnFailure(payload, result);
  });
}

int32_t RixService::tryAndSetVariable(const RixTryAndSetVariableRequest& request,
                                      RixVariables& payload, RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    // The game's operators start at 1. Zero wraps round to the highest uint32_t, so the one
    // comparison below refuses both 0 and 7. A 3 gives index 2, which is kGreater.
    const uint32_t operatorIndex = static_cast<uint32_t>(request.compareOperator) - 1;
    RETURN_IF_FAILED(require(operatorIndex < kLibraryOperators.size()));
    RETURN_IF_FAILED(payload.variables.allocate(1));
    payload.alternateQuery = request.alternateQuery;
    // optionalValue3 is the comparand. The conditions follow it, author before stamp, as in
    // addToAndGetVariable.
    const int32_t result = kTrySetVariable(
        handle, request, request.slotId, kLibraryOperators[operatorIndex], request.value,
        addressUnlessZero(request.optionalValue3), addressUnlessZero(request.optionalValue2),
        addressUnlessZero(request.optionalValue1), payload.variables.data(), sizeof(Variable),
        nullptr);
    return resetOnFailure(payload, result);
  });
}

int32_t RixService::getUsersVariable(const RixGetUsersVariableRequest& request,
                                     RixVariables& payload, RequestMessage& message) {
  return runUserStorageRequest(message, [&](int32_t handle) {
    // One entry for each user, in the order of the request.
    RETURN_IF_FAILED(payload.variables.allocate(request.numUsers));
    payload.alternateQuery = request.alternateQuery;
    // There is no resetOnFailure here: after a failed call the payload keeps its allocated list
    // and its alternateQuery, and a test relies on this.
    return kGetUsersVariable(handle, request, request.slotId, payload.variables.data(),
                             request.numUsers * sizeof(Variable), request.numUsers, nullptr);
  });
}

}  // namespace qev::toolkit::zul
