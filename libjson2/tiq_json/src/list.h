// The body of an Array: a circular, doubly linked list around a sentinel.
#pragma once

#include <cstdint>

#include "qev/json/array.h"

namespace qev::Json {

struct Array::Body {
  Body() = default;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  ~Body() { clear(); }

  // Links a new null element; null when memory runs out.
  ListNode* insertBefore(ListNode* position);
  ListNode* append() { return insertBefore(&sentinel); }
  // Does nothing to the sentinel.
  void remove(ListNode* node);
  void clear();
  // Destroys elements until it meets an array or object, which it returns. The caller makes that
  // null and calls again, until the list is empty and the result is null.
  Value* dismantle();
  // Makes `newOwner` the parent of every element, present and future.
  void setOwner(Value* newOwner);

  ListNode sentinel;
  uint64_t count = 0;
  Value* owner = nullptr;  // the value whose payload this is; null in a free-standing Array
};

}  // namespace qev::Json
