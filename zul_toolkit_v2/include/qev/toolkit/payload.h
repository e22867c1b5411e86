// What the results of all requests and notifications have in common.
//
// A payload is its fields and their defaults. Whatever it owns is an owned member (owned.h), so
// every payload has the same operations without spelling them out: reset, copyFrom, and a deep
// copy by construction and assignment.
//
//   struct BlockedUsers : Payload<BlockedUsers> {
//     OwnedArray<UserIdentity> users;
//   };
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/toolkit/owned.h"
#include "qev/toolkit/request.h"

namespace qev::toolkit::zul {

// The flag by which the toolkit tells a live payload from a destroyed one. While it is set, only
// the toolkit's main thread gets the payload for writing.
class ResponseData {
 public:
  ResponseData() = default;
  ResponseData(const ResponseData&) = default;

  // Writes only a change: other threads may read the flag while a service resets the payload.
  ResponseData& operator=(const ResponseData& other) {
    if (locked_ != other.locked_) {
      locked_ = other.locked_;
    }
    return *this;
  }

  // Volatile, or the compiler drops a store into an object whose life is ending.
  ~ResponseData() { *static_cast<volatile bool*>(&locked_) = false; }

  bool isLocked() const { return locked_; }

 private:
  bool locked_ = true;
};

// Gives a record `Self` its reset and copyFrom.
template <class Self>
struct Record {
  // Releases what the record owns and puts every field back to its default.
  void reset() { static_cast<Self&>(*this) = Self(); }
  void copyFrom(const Self& other) { static_cast<Self&>(*this) = other; }
};

// The base of the `T` of a Response<T>.
template <class Self>
struct Payload : ResponseData, Record<Self> {};

// The base of a notification, which is both the request that the toolkit queues for itself and the
// payload that the callbacks receive. Copies include the header; reset leaves it alone.
template <class Self, RequestType kType>
struct Notification : Request<kType>, Payload<Self> {
  void reset() {
    RequestBase& header = *this;
    const RequestBase kept = header;
    Payload<Self>::reset();
    header = kept;
  }
};

// A record whose copy is left reset, rather than partly filled, when memory runs out. `Fields` is
// the record itself, and says whether a copy got everything:
//
//   bool isWholeCopyOf(const Fields& source) const;
template <class Fields>
struct AllOrNothing : Fields {
  AllOrNothing() = default;
  AllOrNothing(const AllOrNothing& other) : Fields(other) { resetUnlessWhole(other); }
  AllOrNothing(AllOrNothing&&) noexcept = default;
  AllOrNothing& operator=(AllOrNothing&&) noexcept = default;

  AllOrNothing& operator=(const AllOrNothing& other) {
    if (this != &other) {
      Fields::operator=(other);
      resetUnlessWhole(other);
    }
    return *this;
  }

  void copyFrom(const AllOrNothing& other) { *this = other; }

 private:
  void resetUnlessWhole(const Fields& source) {
    if (!this->isWholeCopyOf(source)) {
      this->reset();
    }
  }
};

// The payload of a request that returns no data.
struct Empty : Payload<Empty> {};

// A payload for the game's own use, which no request answers with.
struct OpaqueData {
  bool valid = false;  // stands in for the ResponseData flag
  void* value = nullptr;
  void (*release)(void* value) = nullptr;  // called by every reset, so also with null
  void (*clone)(void* source, void** destination) = nullptr;

  OpaqueData() = default;
  OpaqueData(const OpaqueData& other) { *this = other; }
  ~OpaqueData() { reset(); }

  // Overwrites `value` without releasing it; Response::copyFrom resets first.
  OpaqueData& operator=(const OpaqueData& other) {
    if (this == &other) {
      return *this;
    }
    valid = other.valid;
    value = other.value;
    release = other.release;
    clone = other.clone;
    if (clone != nullptr) {
      clone(other.value, &value);
    }
    return *this;
  }

  void reset() {
    *static_cast<volatile bool*>(&valid) = false;
    if (release != nullptr) {
      release(value);
    }
    value = nullptr;
  }

  void copyFrom(const OpaqueData& other) { *this = other; }
  bool isLocked() const { return valid; }
};

// A user as the services exchange it.
struct UserIdentity {
  static constexpr size_t kMaxOnlineIdLength = 16;

  uint64_t accountId = 0;
  char onlineId[kMaxOnlineIdLength + 1] = {};
  char reserved[3] = {};
};
static_assert(sizeof(UserIdentity) == 32);

}  // namespace qev::toolkit::zul
