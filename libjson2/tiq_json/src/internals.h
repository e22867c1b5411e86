// The private parts of the public classes that the library's other files need.
#pragma once

#include <utility>

#include "qev/json/array.h"
#include "qev/json/object.h"
#include "qev/json/string.h"
#include "qev/json/value.h"

namespace qev::Json {

struct Internals {
  static Array::Body& body(const Array& array) { return *array.body_; }
  static Object::Body& body(const Object& object) { return *object.body_; }

  static void swapStorage(String& first, String& second) {
    std::swap(first.buffer_, second.buffer_);
  }
  template <typename Container>
  static void swapStorage(Container& first, Container& second) {
    std::swap(first.body_, second.body_);
  }

  static Value* parent(const Value& value) { return value.parent_; }
  static const TreeContext* context(const Value& value) { return value.context_; }

  // Unlike setParent(), a null owner does not make the value a root with a context.
  static void adopt(Value* owner, Value& value) {
    if (owner) {
      value.setParent(owner);
    }
  }
};

inline bool isContainer(const Value& value) {
  return value.getType() == ValueType::kArray || value.getType() == ValueType::kObject;
}

}  // namespace qev::Json
