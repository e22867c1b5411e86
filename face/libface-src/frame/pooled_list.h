// Lists whose nodes come from a block of work memory. When the pool is empty, values are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <type_traits>

namespace qev::face {

template <typename T>
class NodePool {
  static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(void*));

 public:
  struct Node {
    Node* next;
    T value;
  };

  // What one value costs in the work sizes that the game sees: the value and two links. A node
  // needs only one, and the difference pays for aligning the first node in any block.
  static constexpr size_t kNodeSize = sizeof(T) + 2 * sizeof(void*);
  static_assert(sizeof(Node) + alignof(Node) <= kNodeSize);

  explicit NodePool(std::span<uint8_t> block) : unusedCount_(block.size() / kNodeSize) {
    void* start = block.data();
    size_t size = block.size();
    unused_ = static_cast<Node*>(std::align(alignof(Node), sizeof(Node), start, size));
  }
  NodePool(const NodePool&) = delete;
  NodePool& operator=(const NodePool&) = delete;

  // Null when the pool is empty.
  Node* take(const T& value) {
    Node* node = free_;
    if (node != nullptr) {
      free_ = node->next;
    } else if (unusedCount_ > 0) {
      node = unused_++;
      --unusedCount_;
    } else {
      return nullptr;
    }
    return std::construct_at(node, Node{nullptr, value});
  }

  void giveBack(Node* node) {
    node->next = free_;
    free_ = node;
  }

 private:
  Node* free_ = nullptr;    // nodes that were given back
  Node* unused_ = nullptr;  // nodes that were never taken, and so never touched
  size_t unusedCount_;
};

// Keeps its values in order of insertion, and gives its nodes back when it is destroyed.
template <typename T>
class PooledList {
  using Node = typename NodePool<T>::Node;

  // Holds the link that leads to its node, which is what `erase` has to change.
  template <typename Value>
  class BasicIterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    BasicIterator() = default;
    explicit BasicIterator(Node* const* link) : link_(link) {}

    Value& operator*() const { return (*link_)->value; }
    Value* operator->() const { return &(*link_)->value; }
    bool operator==(const BasicIterator& other) const { return link_ == other.link_; }
    BasicIterator& operator++() {
      link_ = &(*link_)->next;
      return *this;
    }
    BasicIterator operator++(int) {
      const BasicIterator before = *this;
      ++*this;
      return before;
    }

   private:
    friend PooledList;
    Node* const* link_ = nullptr;
  };

 public:
  using Iterator = BasicIterator<T>;
  using ConstIterator = BasicIterator<const T>;

  explicit PooledList(NodePool<T>& pool) : pool_(pool) {}
  PooledList(const PooledList&) = delete;
  PooledList& operator=(const PooledList&) = delete;
  ~PooledList() { clear(); }

  NodePool<T>& pool() const { return pool_; }
  bool empty() const { return first_ == nullptr; }
  int32_t size() const { return size_; }
  T& front() { return first_->value; }
  const T& front() const { return first_->value; }
  Iterator begin() { return Iterator(&first_); }
  Iterator end() { return Iterator(lastLink_); }
  ConstIterator begin() const { return ConstIterator(&first_); }
  ConstIterator end() const { return ConstIterator(lastLink_); }

  void append(const T& value) {
    if (Node* node = pool_.take(value)) {
      *lastLink_ = node;
      lastLink_ = &node->next;
      ++size_;
    }
  }

  void appendAll(const PooledList& other) {
    for (const T& value : other) {
      append(value);
    }
  }

  // Returns the position of the next value. Other iterators to that one, or to the end, go stale.
  Iterator erase(Iterator position) {
    Node** link = const_cast<Node**>(position.link_);
    Node* node = *link;
    *link = node->next;
    if (lastLink_ == &node->next) {
      lastLink_ = link;
    }
    pool_.giveBack(node);
    --size_;
    return position;
  }

  // Visits the values in order. `shouldRemove` may change the one that it is given.
  template <typename Predicate>
  void removeIf(Predicate shouldRemove) {
    for (Iterator position = begin(); position != end();) {
      position = shouldRemove(*position) ? erase(position) : std::next(position);
    }
  }

  void clear() {
    while (!empty()) {
      erase(begin());
    }
  }

  // Highest `score` first. Not stable, and the order that it leaves equal scores in decides which
  // of two overlapping windows survives, so another algorithm would change results.
  template <typename Score>
  void sortDescending(Score T::*score) {
    for (Iterator position = begin(); position != end(); ++position) {
      for (Iterator later = std::next(position); later != end(); ++later) {
        if ((*later).*score > (*position).*score) {
          std::swap(*position, *later);
        }
      }
    }
  }

 private:
  NodePool<T>& pool_;
  Node* first_ = nullptr;
  Node** lastLink_ = &first_;
  int32_t size_ = 0;
};

}  // namespace qev::face
