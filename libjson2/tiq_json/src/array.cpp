/*
 * Array is a handle on a separately allocated Body, and its methods turn positions into list nodes
 * for that body to link or remove. Insertion deep-copies the value first and then moves the copy
 * into a new node. The body pointer is null when its allocation failed, so methods test it and
 * then act as on an empty array.
 */
#include "qev/json/array.h"

#include "allocation.h"
#include "deep_copy.h"
#include "internals.h"
#include "list.h"

namespace qev::Json {
namespace {

enum class OnFailedCopy { kInsertNothing, kInsertNull };

// The copy is made before the node is linked, because `value` may contain the array.
ListNode* insertCopy(Array::Body& body, ListNode* position, const Value& value,
                     OnFailedCopy onFailedCopy) {
  const ParseScope scope;
  Value copy;
  Internals::adopt(body.owner, copy);
  copy.set(value);
  // The flag is shared by the process, so a failure remembered from an enclosing scope counts here
  // too, even if this copy went well.
  if (scope.failed()) {
    // insert() still links a null element, so that it has a position to return, while push_back()
    // and push_front() leave the array unchanged.
    return onFailedCopy == OnFailedCopy::kInsertNull ? body.insertBefore(position) : nullptr;
  }
  ListNode* node = body.insertBefore(position);
  // Linking allocates as well and can fail after a good copy, which is then destroyed with the
  // local value.
  if (node) {
    node->value.moveFrom(copy);
  }
  return node;
}

}  // namespace

Array::Array() : body_(create<Body>()) {}

// The null owner makes the copy free-standing, whatever value the source belonged to.
Array::Array(const Array& other) : body_(cloneBody(other.body_, nullptr)) {}

Array::~Array() { destroy(body_); }

ListNode* Array::sentinel() const { return body_ ? &body_->sentinel : nullptr; }

size_t Array::size() const { return body_ ? body_->count : 0; }

const Value& Array::front() const { return empty() ? sharedNull() : sentinel()->next->value; }

const Value& Array::back() const { return empty() ? sharedNull() : sentinel()->prev->value; }

void Array::push_back(const Value& value) {
  if (body_) {
    insertCopy(*body_, sentinel(), value, OnFailedCopy::kInsertNothing);
  }
}

void Array::push_front(const Value& value) {
  if (body_) {
    insertCopy(*body_, sentinel()->next, value, OnFailedCopy::kInsertNothing);
  }
}

Array::iterator Array::insert(const_iterator position, const Value& value) {
  if (!body_ || !position.node()) {
    return end();
  }
  ListNode* node = insertCopy(*body_, position.node(), value, OnFailedCopy::kInsertNull);
  return node ? iterator(node) : end();
}

void Array::pop_back() {
  if (body_) {
    // In an empty list the sentinel is its own neighbour, and remove() ignores it.
    body_->remove(sentinel()->prev);
  }
}

void Array::pop_front() { erase(begin()); }

Array::iterator Array::erase(const_iterator position) {
  if (position == end()) {
    return end();
  }
  // Taken before the removal, which destroys the node that holds the link.
  const iterator next(position.node()->next);
  body_->remove(position.node());
  return next;
}

void Array::clear() {
  if (body_) {
    body_->clear();
  }
}

// On false the array keeps its old elements; that is also the result when either side has no body.
bool Array::assign(const Array& other) { return assignBody(body_, other.body_); }

}  // namespace qev::Json
