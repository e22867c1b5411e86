/*
 * Object is a handle on a separately allocated tree of members, whose header node marks the end.
 * Lookups return nodes, and the subscript operators insert a missing key. When there is no body or
 * memory runs out, the subscripts hand out the shared null value, which ignores writes, so callers
 * always get a valid reference.
 */
#include "qev/json/object.h"

#include "allocation.h"
#include "deep_copy.h"
#include "internals.h"
#include "qev/json/byte_string.h"
#include "tree.h"

namespace qev::Json {

Object::Object() : body_(create<Body>()) {}

Object::Object(const Object& other) : body_(cloneBody(other.body_, nullptr)) {}

Object::~Object() { destroy(body_); }

TreeNode* Object::header() const { return body_ ? &body_->header : nullptr; }

TreeNode* Object::first() const { return body_ ? body_->header.left : nullptr; }

TreeNode* Object::findNode(const String& key) const {
  // A key without storage matches no member, and the header that stands for this is a node that
  // remove() ignores.
  return key.hasStorage() ? findNode(key.c_str()) : header();
}

TreeNode* Object::findNode(const char* key) const {
  return body_ ? body_->find(key ? key : "") : nullptr;
}

size_t Object::size() const { return body_ ? body_->count : 0; }

Value& Object::operator[](const String& key) {
  if (!body_) {
    return sharedNull();
  }
  const ParseScope scope;
  TreeNode* node = body_->findOrInsert(key);
  // A failure remembered from an enclosing scope also ends here, even if the key was found.
  if (!node || scope.failed()) {
    return sharedNull();
  }
  // The member joins the tree of the value that holds this object; a free-standing object has no
  // owner, and adopt() then does nothing.
  Internals::adopt(body_->owner, node->member.value);
  return node->member.value;
}

// An implicit conversion to String that ran out of memory would quietly select the empty key.
Value& Object::operator[](const char* key) {
  String copy;
  return copy.assign(key, strlen(key)) ? (*this)[copy] : sharedNull();
}

Object::iterator Object::insert(const KeyValue& member) {
  // A present member is not overwritten: inserting "a": 2 into {"a": 1} returns the member that
  // holds 1.
  if (const iterator present = find(member.key); !body_ || present != end()) {
    return present;
  }
  // The copy is made before the node is linked, because the value may contain this object.
  const ParseScope scope;
  Value copy;
  Internals::adopt(body_->owner, copy);
  copy.set(member.value);
  TreeNode* node = body_->findOrInsert(member.key);
  if (!node) {
    return end();
  }
  // After a failed copy the new member stays linked, without the value that was asked for.
  if (!scope.failed()) {
    node->member.value.moveFrom(copy);
  }
  return iterator(node);
}

void Object::remove(TreeNode* node) {
  if (node != header()) {
    body_->remove(node);
  }
}

void Object::clear() {
  if (body_) {
    body_->clear();
  }
}

// The clone is complete before the old body is destroyed, so on false the members are unchanged.
bool Object::assign(const Object& other) { return assignBody(body_, other.body_); }

}  // namespace qev::Json
