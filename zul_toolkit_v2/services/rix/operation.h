// How a handler reaches the storage library: on a request of its own, and through the form of the
// operation that the game's request selects.
#pragma once

#include <algorithm>
#include <cstdint>

#include "core/result.h"
#include "qev/toolkit/rix.h"
#include "services/common/storage_request.h"

namespace qev::toolkit::zul {

// `call` takes the library request's handle. Returns the first failure, or kOk.
template <class Call>
int32_t runUserStorageRequest(RequestMessage& message, Call call) {
  StorageRequest storage;
  RETURN_IF_FAILED(storage.open(title_storage::createUserStorageContext, message));
  return std::min(call(storage.handle()), kOk);
}

// The forms of one operation. The two that have no alternate ones leave those out.
template <class ByOnlineId, class ByAccountId>
struct StorageOperation {
  ByOnlineId* byOnlineId;
  ByAccountId* byAccountId;
  ByOnlineId* byOnlineIdAlternate = nullptr;
  ByAccountId* byAccountIdAlternate = nullptr;

  // Calls the request's form with the handle, the request's target or users, and `rest`.
  template <class R, class... Rest>
  int32_t operator()(int32_t handle, const R& request, Rest... rest) const {
    bool alternate = false;
    if constexpr (requires { request.alternateQuery; }) {
      alternate = request.alternateQuery;
    }
    ByOnlineId* const withOnlineId = alternate ? byOnlineIdAlternate : byOnlineId;
    ByAccountId* const withAccountId = alternate ? byAccountIdAlternate : byAccountId;

    if constexpr (requires { request.target; }) {
      return request.target.isOnlineId ? withOnlineId(handle, &request.target.onlineId, rest...)
                                       : withAccountId(handle, request.target.accountId, rest...);
    } else {
      const auto onlineIds = static_cast<title_storage::OnlineIds>(request.users);
      const auto accountIds = static_cast<title_storage::AccountIds>(request.users);
      return request.usersAreOnlineIds ? withOnlineId(handle, onlineIds, rest...)
                                       : withAccountId(handle, accountIds, rest...);
    }
  }
};

template <class ByOnlineId, class ByAccountId, class... Alternates>
StorageOperation(ByOnlineId*, ByAccountId*, Alternates...)
    -> StorageOperation<ByOnlineId, ByAccountId>;

}  // namespace qev::toolkit::zul
