// What the score and storage stand-ins share: requests that run on a user's title context, and
// the paging of queries about friends.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "local_users.h"
#include "request_table.h"

namespace qev::host {

struct TitleContext {
  uint32_t serviceLabel = 0;
  Account account{};

  bool isAmongFriends(uint64_t accountId, bool includeSelf) const {
    return accountId == account.accountId ? includeSelf : areFriends(account.accountId, accountId);
  }
};

template <typename Context>
struct TitleRequest : AbortableRequest {
  int32_t contextId = 0;
  Context context;
};

// `Request` derives from a TitleRequest. The three codes are the library's own.
template <typename Request, int32_t kInvalidId, int32_t kAborted, int32_t kNotSignedIn>
class TitleContexts {
 public:
  using Context = decltype(Request::context);

  TitleContexts(std::string_view contextKind, std::string_view requestKind)
      : contexts_(contextKind), requests_(requestKind) {}

  int32_t createContext(uint32_t serviceLabel, int32_t userId, Context context = {}) {
    const std::optional<LocalUser> user = findUser(userId);
    if (!user || !user->signedIn) {
      return kNotSignedIn;
    }
    context.serviceLabel = serviceLabel;
    context.account = user->account;
    return contexts_.add(std::make_shared<Context>(context));
  }

  int32_t deleteContext(int32_t contextId) {
    for (const auto& [handle, request] : requests_.snapshot()) {
      if (request->contextId == contextId) {
        requests_.abort(handle);
        requests_.destroy(handle);
      }
    }
    return contexts_.remove(contextId) ? 0 : kInvalidId;
  }

  int32_t createRequest(int32_t contextId) {
    const std::shared_ptr<Context> context = contexts_.find(contextId);
    if (!context) {
      return kInvalidId;
    }
    const auto request = std::make_shared<Request>();
    request->contextId = contextId;
    request->context = *context;
    return requests_.add(request);
  }

  int32_t deleteRequest(int32_t handle) { return requests_.destroy(handle); }
  int32_t abortRequest(int32_t handle) { return requests_.abort(handle); }

  // Enters the abortable call, and hands its request to `body`.
  template <typename Body>
  int32_t run(std::string_view call, int32_t handle, Body body) {
    QEV_HOST_RETURN_IF_FAILED(requests_.enter(call, handle));
    const std::shared_ptr<Request> request = requests_.find(handle);
    return request ? body(*request) : kInvalidId;
  }

 private:
  HandleTable<Context> contexts_;
  RequestTable<kInvalidId, kAborted, Request> requests_;
};

// Whether the caller's array and its size in bytes are those of `count` elements.
template <typename T>
bool holds(const T* elements, size_t size, size_t count = 1) {
  return elements != nullptr && size == count * sizeof(T);
}

inline bool isValid(const online::FriendsOption* option) {
  return option == nullptr || option->size == sizeof(*option);
}

// At most `limit` elements from `offset` on.
template <typename T>
std::span<const T> pageOf(const std::vector<T>& all, size_t offset, size_t limit) {
  const auto rest = std::span(all).subspan(std::min(offset, all.size()));
  return rest.first(std::min(limit, rest.size()));
}

// The page that the option asks for. Also reports the total through it.
template <typename T>
std::span<const T> friendsPageOf(const std::vector<T>& all, const online::FriendsOption* option,
                                 size_t limit) {
  if (option == nullptr) {
    return pageOf(all, 0, limit);
  }
  if (option->total != nullptr) {
    *option->total = static_cast<uint32_t>(all.size());
  }
  return pageOf(all, option->offset != nullptr ? *option->offset : 0, limit);
}

}  // namespace qev::host
