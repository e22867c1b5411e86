#pragma once

#include <cstdint>
#include <type_traits>

#include "frame/numeric.h"
#include "frame/unaligned.h"

namespace qev::face {

// Walks the tables of a model, which lie one after another, and never leaves the model. A format
// is described once, as a function that takes its tables in order and links them:
//
//   bool walkThing(BlobCursor& cursor) {
//     Thing* thing = cursor.take<Thing>();
//     const StoredF32* values = thing ? cursor.take<StoredF32>(thing->count) : nullptr;
//     if (values == nullptr) {
//       return false;
//     }
//     cursor.link(thing->values, values);
//     return !cursor.checking() || isSound(*thing, values);
//   }
//
// The pass decides what `link` does, so a walk must not follow a link that it has made.
class BlobCursor {
 public:
  enum class Pass {
    kCheck,  // a fresh model: write nothing
    kLink,   // a model that passed the check: write the links
    kProbe,  // a model that says it is prepared: compare the first link, then end the walk
  };

  BlobCursor(uint8_t* blob, int32_t totalSize, int32_t position, Pass pass)
      : blob_(blob), totalSize_(totalSize), position_(position), pass_(pass) {}

  bool checking() const { return pass_ == Pass::kCheck; }
  bool linking() const { return pass_ == Pass::kLink; }
  bool probeMatched() const { return probeMatched_; }

  // The next `count` records. Null if `count` is negative or they end beyond the model; every
  // later call then fails too, so after several takes in a row only the last needs a test.
  template <typename T>
  T* take(int64_t count = 1) {
    static_assert(alignof(T) == 1, "stored records are built from Unaligned fields");
    if (ended_ || position_ > totalSize_ ||
        !isWithin(count, 0, (totalSize_ - position_) / int64_t{sizeof(T)})) {
      ended_ = true;
      return nullptr;
    }
    T* records = reinterpret_cast<T*>(blob_ + position_);
    position_ += count * int64_t{sizeof(T)};
    return records;
  }

  // Counted from the model's first byte. Padding that is missing fails only the next `take`.
  void alignTo(int32_t multiple) { position_ = roundUp(position_, multiple); }

  template <typename T>
  void link(Link<T>& field, std::type_identity_t<const T*> target) {
    if (pass_ == Pass::kLink) {
      field = target;
    } else if (pass_ == Pass::kProbe && !ended_) {
      probeMatched_ = field.get() == target;
      ended_ = true;
    }
  }

 private:
  uint8_t* blob_;
  int64_t totalSize_;
  int64_t position_;
  Pass pass_;
  bool ended_ = false;
  bool probeMatched_ = false;
};

}  // namespace qev::face
