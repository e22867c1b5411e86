// A JSON object: values under unique keys, ordered by the keys' unsigned bytes.
//
//   for (const auto& [key, value] : reply["titles"].getObject()) { ... }
#pragma once

#include <cstddef>

#include "qev/json/iterator.h"
#include "qev/json/string.h"
#include "qev/json/value.h"

namespace qev::Json {

// Members are deep copies, and their parent is the Value that holds the object. Finding, adding and
// erasing one take logarithmic time.
//
// An Object that could not be allocated, or copied whole, has no storage: it is empty and ignores
// every change.
class Object {
 public:
  using iterator = Iterator<TreeNode, KeyValue>;
  using const_iterator = Iterator<TreeNode, const KeyValue>;
  struct Body;

  Object();
  Object(const Object& other);
  constexpr explicit Object(NoStorage) {}
  ~Object();

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assign() does.
  Object& operator=(const Object& other) {
    assign(other);
    return *this;
  }

  bool hasStorage() const { return body_ != nullptr; }
  size_t size() const;
  bool empty() const { return size() == 0; }

  // Stepping on from end() aborts.
  iterator begin() { return iterator(first()); }
  iterator end() { return iterator(header()); }
  const_iterator begin() const { return const_iterator(first()); }
  const_iterator end() const { return const_iterator(header()); }

  // The member with this key, or end().
  iterator find(const String& key) { return iterator(findNode(key)); }
  iterator find(const char* key) { return iterator(findNode(key)); }
  const_iterator find(const String& key) const { return const_iterator(findNode(key)); }
  const_iterator find(const char* key) const { return const_iterator(findNode(key)); }

  // The member's value, which is added as null if absent. When memory runs out, a null value that
  // ignores its setters.
  Value& operator[](const String& key);
  Value& operator[](const char* key);
  // Adds `member` unless its key is present, and returns the member with that key. When memory runs
  // out the new member is null, or there is none and the result is end(). The value is copied and
  // then moved in, with a double stored anew each time, as Array's insertions do.
  iterator insert(const KeyValue& member);

  void erase(const String& key) { remove(findNode(key)); }
  void erase(const char* key) { remove(findNode(key)); }
  void clear();

  // All or nothing: false, with the object unchanged, when memory runs out or either object has no
  // storage. `other` may be this object or lie inside it.
  bool assign(const Object& other);

 private:
  friend struct Internals;

  TreeNode* header() const;
  TreeNode* first() const;
  TreeNode* findNode(const String& key) const;
  TreeNode* findNode(const char* key) const;
  void remove(TreeNode* node);

  Body* body_ = nullptr;
};

}  // namespace qev::Json
