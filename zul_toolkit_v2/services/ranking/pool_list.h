#pragma once

#include <new>
#include <utility>

#include "core/memory_manager.h"

namespace qev::toolkit::zul {

// A singly linked list in the library pool. An element stays where it is until it is removed.
template <class T>
class PoolList {
 public:
  PoolList() = default;
  PoolList(PoolList&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
  ~PoolList() { clear(); }

  PoolList& operator=(PoolList&& other) noexcept {
    PoolList taken(std::move(other));
    std::swap(head_, taken.head_);
    return *this;
  }

  // Null when the pool is exhausted.
  T* append(T element) {
    void* const block = MemoryManager::allocate(sizeof(Node));
    if (block == nullptr) {
      return nullptr;
    }
    Node*& end = linkToFirst([](const T&) { return false; });
    end = ::new (block) Node{std::move(element), nullptr};
    return &end->element;
  }

  // The first element that matches, or null.
  template <class Matches>
  T* find(Matches matches) {
    Node* const node = linkToFirst(matches);
    return node != nullptr ? &node->element : nullptr;
  }

  // `element` is one of the list's.
  void remove(const T* element) {
    unlink(linkToFirst([&](const T& other) { return &other == element; }));
  }

  void clear() {
    while (head_ != nullptr) {
      unlink(head_);
    }
  }

 private:
  struct Node {
    T element;
    Node* next;
  };

  // The null link at the tail when nothing matches.
  template <class Matches>
  Node*& linkToFirst(Matches matches) {
    Node** link = &head_;
    while (*link != nullptr && !matches((*link)->element)) {
      link = &(*link)->next;
    }
    return *link;
  }

  static void unlink(Node*& link) {
    Node* const node = std::exchange(link, link->next);
    node->~Node();
    MemoryManager::deallocate(node);
  }

  Node* head_ = nullptr;
};

}  // namespace qev::toolkit::zul
