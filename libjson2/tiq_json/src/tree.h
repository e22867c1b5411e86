// The body of an Object: a red-black tree whose header doubles as its one nil node.
#pragma once

#include <cstdint>

#include "qev/json/object.h"

namespace qev::Json {

struct Object::Body {
  Body() = default;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;
  ~Body() { clear(); }

  // The header when there is no such member.
  TreeNode* find(const char* key);
  // The member with this key, added with a null value if absent. Null, with the tree unchanged,
  // when memory runs out.
  TreeNode* findOrInsert(const String& key);
  void remove(TreeNode* node);
  void clear();
  // As Array::Body::dismantle(). The tree is unfit for any other use until the result is null.
  Value* dismantle();
  // Makes `newOwner` the parent of every member's value, present and future.
  void setOwner(Value* newOwner);

  // Its parent is the root, its left the smallest node and its right the largest. In an empty tree
  // all three are the header itself.
  TreeNode header;
  uint64_t count = 0;
  Value* owner = nullptr;  // the value whose payload this is; null in a free-standing Object
};

}  // namespace qev::Json
