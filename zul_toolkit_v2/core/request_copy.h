// The toolkit's own request objects: copies of the game's requests, and notifications.
//
// Such an object lives in the library pool and carries a hidden list of the buffers that were
// copied for it. Deleting it frees exactly those, so no request class needs a destructor, and a
// pointer that still leads into the game's memory can never be freed by mistake.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "core/result.h"
#include "qev/toolkit/request.h"

namespace qev::toolkit::zul {

// Destroys `count` requests of one type, the last first, and frees their block and its buffers.
// The block is one of allocateRequestBlock. Does nothing for null or a count of 0.
void deleteRequest(uint32_t count, RequestBase* requests);

// Null when the library pool is exhausted.
void* allocateRequestBlock(size_t size);

struct RequestDeleter {
  void operator()(RequestBase* request) const { deleteRequest(1, request); }
};

template <class R = RequestBase>
using RequestPtr = std::unique_ptr<R, RequestDeleter>;

// A request at its defaults, or null when the library pool is exhausted.
template <class R>
RequestPtr<R> makeRequest() {
  void* block = allocateRequestBlock(sizeof(R));
  return RequestPtr<R>(block != nullptr ? ::new (block) R() : nullptr);
}

// Gives a request of makeRequest buffers of its own. A failure leaves a null pointer and is
// remembered, so a caller copies everything and then looks at result() once.
class RequestBuffers {
 public:
  explicit RequestBuffers(RequestBase& owner) : owner_(owner) {}

  // Points `elements` at a copy of the `count` elements that it points to, or at null when there
  // are none. Returns the copy, so that the pointers inside it can be copied in turn.
  template <class T>
  std::remove_const_t<T>* copy(T*& elements, uint64_t count = 1) {
    using Element = std::remove_const_t<T>;
    static_assert(std::is_trivially_copyable_v<Element>, "use allocate and fill in the fields");
    auto* copies = static_cast<Element*>(allocateBytes(elements != nullptr ? count : 0, sizeof(T)));
    if (copies != nullptr) {
      std::uninitialized_copy_n(elements, count, copies);
    }
    elements = copies;
    return copies;
  }

  // The same for `size` bytes of no particular type.
  void copyBytes(const void*& data, uint64_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    data = copy(bytes, size);
  }

  // The same for a terminated text.
  void copyText(const char*& text);

  // `count` elements at their defaults. They are never destroyed, so they must not come to own
  // anything.
  template <class T>
  T* allocate(uint64_t count) {
    auto* elements = static_cast<T*>(allocateBytes(count, sizeof(T)));
    if (elements != nullptr) {
      std::uninitialized_value_construct_n(elements, count);
    }
    return elements;
  }

  // Refuses the request, for a check that is made on a copied buffer.
  void failIf(int32_t result) {
    if (result_ == kOk && result < 0) {
      result_ = result;
    }
  }

  // The first failure: FAILED_TO_ALLOCATE when a buffer could not be had.
  int32_t result() const { return result_; }

 private:
  void* allocateBytes(uint64_t count, size_t elementSize);

  RequestBase& owner_;
  int32_t result_ = kOk;
};

}  // namespace qev::toolkit::zul
