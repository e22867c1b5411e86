// A JSON array: a linked list of values.
//
//   for (const Json::Value& element : reply["friends"].getArray()) { ... }
#pragma once

#include <cstddef>

#include "qev/json/iterator.h"
#include "qev/json/value.h"

namespace qev::Json {

// Elements are deep copies, and their parent is the Value that holds the array. A copy is made and
// then moved into its place, and both store a double anew: in parameter mode the special-float
// callback is asked about a NaN or an infinity when the copy is made, and again when the copy is
// moved in if it still holds one.
//
// An Array that could not be allocated, or copied whole, has no storage: it is empty and ignores
// every change.
class Array {
 public:
  using iterator = Iterator<ListNode, Value>;
  using const_iterator = Iterator<ListNode, const Value>;
  struct Body;

  Array();
  Array(const Array& other);
  constexpr explicit Array(NoStorage) {}
  ~Array();

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assign() does.
  Array& operator=(const Array& other) {
    assign(other);
    return *this;
  }

  bool hasStorage() const { return body_ != nullptr; }
  size_t size() const;
  bool empty() const { return size() == 0; }

  iterator begin() { return ++end(); }
  iterator end() { return iterator(sentinel()); }
  const_iterator begin() const { return ++end(); }
  const_iterator end() const { return const_iterator(sentinel()); }

  // On an empty array, a null value that ignores its setters.
  Value& front() { return const_cast<Value&>(std::as_const(*this).front()); }
  Value& back() { return const_cast<Value&>(std::as_const(*this).back()); }
  const Value& front() const;
  const Value& back() const;

  // The array stays as it was when memory runs out.
  void push_back(const Value& value);
  void push_front(const Value& value);
  // Inserts before `position` and returns the new element. When memory runs out that element is
  // null, or there is none and the result is end().
  iterator insert(const_iterator position, const Value& value);

  void pop_back();
  void pop_front();
  // Returns the element after the erased one.
  iterator erase(const_iterator position);
  void clear();

  // All or nothing: false, with the array unchanged, when memory runs out or either array has no
  // storage. `other` may be this array or lie inside it.
  bool assign(const Array& other);

 private:
  friend struct Internals;

  ListNode* sentinel() const;

  Body* body_ = nullptr;
};

}  // namespace qev::Json
