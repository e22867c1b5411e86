// The way from an entry function into the request queue. An entry says only what is its own:
//
//   return submit(request, response);
//
//   return submit(request, response, [](const FriendsGetFriendsRequest& r) {
//     return require(r.limit <= kMaxLimit);
//   });
//
//   return submit(request, response, {
//       .check = checkInvitation,
//       .copyBuffers = [](SessionSendInvitationRequest& copy, RequestBuffers& buffers) {
//         buffers.copyBytes(copy.attachment, copy.attachmentSize);
//       },
//       .priority = Priority::kUrgent});
#pragma once

#include <concepts>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "core/main.h"
#include "core/request_copy.h"
#include "core/request_queue.h"
#include "core/result.h"

namespace qev::toolkit::zul {

template <class R>
struct Submission {
  using Check = int32_t (*)(const R& request);

  // The entry's own argument checks, on the game's request. A negative result refuses it.
  Check check = nullptr;

  // Runs on the toolkit's copy, and replaces its pointers into the game's memory.
  void (*copyBuffers)(R& copy, RequestBuffers& buffers) = nullptr;

  Priority priority = Priority::kNormal;

  // Skips the test of the payload's flag and the warning about a response on the stack.
  bool checksHeaderOnly = false;
};

// Queues a checked copy. Returns its id, or waits and returns the result of a synchronous one.
int32_t submitCopy(RequestPtr<> copy, ResponseBase& response, Priority priority);

template <class R, class T>
int32_t submit(const R& request, Response<T>* response, const Submission<R>& entry = {}) {
  static_assert(std::is_trivially_copyable_v<R>, "a request owns nothing; see RequestBuffers");
  RETURN_IF_FAILED(Main::requireInitialized());
  RequestPtr<R> copy = makeRequest<R>();
  RETURN_IF_FAILED(requireAllocated(copy));
  RETURN_IF_FAILED(
      entry.checksHeaderOnly
          ? RequestQueue::checkHeader(&request, response, R::kServiceType, R::kRequestType)
          : RequestQueue::checkSubmission(&request, response, R::kServiceType, R::kRequestType));
  if (entry.check != nullptr) {
    RETURN_IF_FAILED(entry.check(request));
  }
  *copy = request;
  if (entry.copyBuffers != nullptr) {
    RequestBuffers buffers(*copy);
    entry.copyBuffers(*copy, buffers);
    RETURN_IF_FAILED(buffers.result());
  }
  return submitCopy(std::move(copy), *response, entry.priority);
}

template <class R, class T, std::convertible_to<typename Submission<R>::Check> Check>
int32_t submit(const R& request, Response<T>* response, Check check) {
  return submit(request, response, Submission<R>{.check = check});
}

// Queues a filled notification under a new id. When the queue is full it is destroyed.
int32_t queueNotification(RequestPtr<> record, Priority priority);

// Builds a notification and queues it, from any thread. `fill` takes the fresh record and returns a
// result; after any failure nothing is queued and nothing is left allocated.
template <class N, class Fill>
int32_t queueNotification(Priority priority, Fill fill) {
  RequestPtr<N> record = makeRequest<N>();
  RETURN_IF_FAILED(requireAllocated(record));
  RETURN_IF_FAILED(fill(*record));
  return queueNotification(std::move(record), priority);
}

// What both of the above come down to: the queue takes over the request, or it is destroyed.
int32_t queueRequest(RequestPtr<> request, ResponseBase* response, uint32_t requestId,
                     Priority priority);

}  // namespace qev::toolkit::zul
