#include "deep_copy.h"

#include "internals.h"

namespace qev::Json {
namespace {

// `slot` is new and part of a copy that is thrown away on failure, so it is filled in place.
// Inlining this would only enlarge the one frame that each level of nesting costs.
[[gnu::noinline]] bool copyValue(Value& slot, const Value& source) {
  if (!slot.setType(source.getType())) {
    return false;
  }
  if (const Array* array = source.getArrayPointer()) {
    return copyItems(Internals::body(*slot.getArrayPointer()), Internals::body(*array));
  }
  if (const Object* object = source.getObjectPointer()) {
    return copyItems(Internals::body(*slot.getObjectPointer()), Internals::body(*object));
  }
  if (const String* string = source.getStringPointer()) {
    return slot.getStringPointer()->assign(*string);
  }
  slot.set(source);
  return true;
}

}  // namespace

bool copyItems(Array::Body& target, const Array::Body& source) {
  for (const ListNode* node = source.sentinel.next; node != &source.sentinel; node = node->next) {
    ListNode* copy = target.append();
    if (!copy || !copyValue(copy->value, node->value) || hasAllocationFailed()) {
      return false;
    }
  }
  return true;
}

bool copyItems(Object::Body& target, const Object::Body& source) {
  for (const TreeNode* node = source.header.left; !node->nil; node = node->successor()) {
    TreeNode* copy = target.findOrInsert(node->member.key);
    if (!copy) {
      return false;
    }
    // Not null already only if the source's keys were edited until two were equal.
    copy->member.value.clear();
    if (!copyValue(copy->member.value, node->member.value) || hasAllocationFailed()) {
      return false;
    }
  }
  return true;
}

}  // namespace qev::Json
