// Copying arrays and objects, all or nothing.
#pragma once

#include <utility>

#include "allocation.h"
#include "list.h"
#include "tree.h"

namespace qev::Json {

// Fill an empty body. They run inside a parse scope and stop at its first failure.
bool copyItems(Array::Body& target, const Array::Body& source);
bool copyItems(Object::Body& target, const Object::Body& source);

// Null when there is no source, or when anything at any depth could not be copied.
template <typename Body>
Body* cloneBody(const Body* source, Value* owner) {
  Body* clone = source ? create<Body>() : nullptr;
  if (!clone) {
    return nullptr;
  }
  clone->owner = owner;
  const ParseScope scope;
  if (!copyItems(*clone, *source)) {
    destroy(clone);
    return nullptr;
  }
  return clone;
}

// The old body goes last, since the source may lie inside it.
template <typename Body>
bool assignBody(Body*& body, const Body* source) {
  Body* clone = body ? cloneBody(source, body->owner) : nullptr;
  if (clone) {
    destroy(std::exchange(body, clone));
  }
  return clone != nullptr;
}

}  // namespace qev::Json
