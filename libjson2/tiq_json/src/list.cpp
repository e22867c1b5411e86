/*
 * Keeps an array's elements in a ring closed by the sentinel, so inserting or removing at either
 * end needs no special case. The count changes with each link and drives the clearing loops.
 */
#include "list.h"

#include "allocation.h"
#include "internals.h"

namespace qev::Json {

Value& ListNode::placeholder() { return sharedNull(); }

ListNode* Array::Body::insertBefore(ListNode* position) {
  auto* node = create<ListNode>();
  if (!node) {
    return nullptr;
  }
  Internals::adopt(owner, node->value);
  node->prev = position->prev;
  node->next = position;
  // Must precede the next line. To put X between A and B, A is still reached here as B's `prev`,
  // which then becomes X.
  position->prev->next = node;
  position->prev = node;
  ++count;
  return node;
}

void Array::Body::remove(ListNode* node) {
  if (node == &sentinel) {
    return;
  }
  node->prev->next = node->next;
  node->next->prev = node->prev;
  --count;
  destroy(node);
}

void Array::Body::clear() {
  while (count > 0) {
    remove(sentinel.next);
  }
}

// For [1, [2], 3] the first call destroys 1 and returns [2]; once the caller has made that null,
// the second destroys it and 3 and returns null.
Value* Array::Body::dismantle() {
  while (count > 0) {
    if (isContainer(sentinel.next->value)) {
      return &sentinel.next->value;
    }
    remove(sentinel.next);
  }
  return nullptr;
}

void Array::Body::setOwner(Value* newOwner) {
  owner = newOwner;
  for (ListNode* node = sentinel.next; node != &sentinel; node = node->next) {
    // With a null owner this changes nothing, so elements keep the parent they had.
    Internals::adopt(owner, node->value);
  }
}

}  // namespace qev::Json
