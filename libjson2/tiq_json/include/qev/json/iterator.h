// The nodes of arrays and objects, and the iterator that walks them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <type_traits>

#include "qev/json/string.h"
#include "qev/json/value.h"

namespace qev::Json {

// A member of an object.
struct KeyValue {
  KeyValue() = default;
  KeyValue(const String& memberKey, const Value& memberValue)
      : key(memberKey), value(memberValue) {}
  constexpr explicit KeyValue(NoStorage none) : key(none) {}

  String key;
  Value value;
};

struct ListNode {
  static Value& placeholder();
  Value& item() { return value; }
  ListNode* successor() const { return next; }

  ListNode* prev = this;
  ListNode* next = this;
  Value value;
};

struct TreeNode {
  enum class Colour : uint8_t { kBlack = 0, kRed = 1 };

  static KeyValue& placeholder();
  KeyValue& item() { return member; }
  TreeNode* successor() const;

  // A missing child, and the root's parent, is the tree's header.
  TreeNode* parent = this;
  TreeNode* left = this;
  TreeNode* right = this;
  // Searches use this copy, so that writing to a member's key cannot break the order.
  String::Buffer comparisonKey{};
  KeyValue member{NoStorage{}};
  Colour colour = Colour::kBlack;
  bool nil = true;  // only in the header
};

// Valid until its element or member is removed. It holds the node itself and allocates nothing, so
// a loop sees every item however short memory is.
//
// The iterators of a container without storage have no node. Such an iterator stays where it is,
// reads as a null value and differs from no other.
template <typename Node, typename Item>
class Iterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::remove_const_t<Item>;
  using difference_type = ptrdiff_t;
  using pointer = Item*;
  using reference = Item&;

  Iterator() = default;
  explicit Iterator(Node* node) : node_(node) {}
  // An iterator converts to its const form.
  template <std::same_as<value_type> Mutable>
  Iterator(const Iterator<Node, Mutable>& other) : node_(other.node()) {}

  Item& operator*() const { return node_ ? node_->item() : Node::placeholder(); }
  Item* operator->() const { return &**this; }

  Iterator& operator++() {
    if (node_) {
      node_ = node_->successor();
    }
    return *this;
  }
  Iterator operator++(int) {
    const Iterator before = *this;
    ++*this;
    return before;
  }
  Iterator& advance(size_t steps) {
    for (; steps > 0; --steps) {
      ++*this;
    }
    return *this;
  }

  template <typename OtherItem>
  bool operator==(const Iterator<Node, OtherItem>& other) const {
    return node_ == other.node() || !node_ || !other.node();
  }

  Node* node() const { return node_; }

 private:
  Node* node_ = nullptr;
};

}  // namespace qev::Json
