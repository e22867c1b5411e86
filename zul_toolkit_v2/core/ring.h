#pragma once

#include <array>
#include <cstddef>

namespace qev::toolkit::zul {

// A first-in, first-out queue of fixed capacity. Index 0 is the oldest element.
template <class T, size_t kCapacity>
class Ring {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  bool full() const { return count_ == kCapacity; }
  T& operator[](size_t index) { return slots_[(head_ + index) % kCapacity]; }

  void push(const T& element) { (*this)[count_++] = element; }

  void pop() {
    head_ = (head_ + 1) % kCapacity;
    --count_;
  }

  // The elements in front of `index` keep their addresses.
  void erase(size_t index) {
    for (--count_; index < count_; ++index) {
      (*this)[index] = (*this)[index + 1];
    }
  }

  void clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  std::array<T, kCapacity> slots_{};
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace qev::toolkit::zul
