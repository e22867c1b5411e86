// The members through which a payload owns memory: an array, a text and a single record.
//
// Their memory comes from the game's allocator and goes back to it on reset and destruction, also
// after Core::terminate. Copies are deep; a copy that cannot be allocated is left empty.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <span>
#include <string_view>
#include <utility>

#include "qev/platform/export.h"
#include "qev/toolkit/errors.h"

namespace qev::toolkit::zul {

// The allocator that the game gave to Core::initialize.
struct GameHeap {
  // Null when the allocator fails or the toolkit is not initialised.
  QEV_EXPORT static void* allocate(size_t size);
  QEV_EXPORT static void deallocate(void* block, size_t size);
};

// A pointer and a count. The pointer is null exactly when the count is 0.
template <class T, class Heap = GameHeap>
class OwnedArray {
 public:
  OwnedArray() = default;
  OwnedArray(const OwnedArray& other) { *this = other; }
  OwnedArray(OwnedArray&& other) noexcept { swap(other); }
  ~OwnedArray() { reset(); }

  OwnedArray& operator=(const OwnedArray& other) {
    if (this != &other) {
      static_cast<void>(assign(other.data_, other.size_));
    }
    return *this;
  }

  OwnedArray& operator=(OwnedArray&& other) noexcept {
    OwnedArray taken(std::move(other));
    swap(taken);
    return *this;
  }

  // Replaces the contents with `count` elements at their defaults. On FAILED_TO_ALLOCATE the array
  // is empty.
  [[nodiscard]] int32_t allocate(uint64_t count) {
    reset();
    return replace(count, [](void* place, uint64_t) { ::new (place) T(); });
  }

  // The same with copies of `count` elements, which may be this array's own.
  [[nodiscard]] int32_t assign(const T* elements, uint64_t count) {
    return replace(count, [&](void* place, uint64_t index) { ::new (place) T(elements[index]); });
  }

  // Destroys the elements from `count` on, the last first.
  void truncate(uint64_t count) {
    const uint64_t oldSize = size_;
    while (size_ > count) {
      data_[--size_].~T();
    }
    if (size_ == 0 && data_ != nullptr) {
      Heap::deallocate(std::exchange(data_, nullptr), oldSize * sizeof(T));
    }
  }

  void reset() { truncate(0); }

  uint64_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](uint64_t index) { return data_[index]; }
  const T& operator[](uint64_t index) const { return data_[index]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  void swap(OwnedArray& other) {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
  }

  template <class Construct>
  int32_t replace(uint64_t count, Construct construct) {
    const OwnedArray previous(std::move(*this));
    if (count == 0) {
      return kOk;
    }
    if (count <= std::numeric_limits<ptrdiff_t>::max() / sizeof(T)) {
      data_ = static_cast<T*>(Heap::allocate(count * sizeof(T)));
    }
    if (data_ == nullptr) {
      return QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE;
    }
    T* const elements = data_;
    for (uint64_t index = 0; index < count; ++index) {
      construct(elements + index, index);
    }
    size_ = count;
    return kOk;
  }

  T* data_ = nullptr;
  uint64_t size_ = 0;
};

// A terminated text of any length, or none.
class OwnedText {
 public:
  // On FAILED_TO_ALLOCATE there is no text.
  [[nodiscard]] int32_t assign(std::string_view text) {
    OwnedArray<char> characters;
    const int32_t result = characters.allocate(text.size() + 1);
    if (result == kOk) {
      std::ranges::copy(text, characters.begin());
    }
    characters_ = std::move(characters);
    return result;
  }

  void reset() { characters_.reset(); }

  // Null when there is no text.
  const char* get() const { return characters_.data(); }
  explicit operator bool() const { return !characters_.empty(); }

  // Empty when there is no text.
  std::string_view view() const {
    return *this ? std::string_view(get(), characters_.size() - 1) : std::string_view();
  }

 private:
  OwnedArray<char> characters_;  // with the terminator
};

// One record, or none.
template <class T>
class OwnedRecord {
 public:
  // Replaces the record with one at its defaults. On FAILED_TO_ALLOCATE there is none.
  [[nodiscard]] int32_t allocate() { return record_.allocate(1); }
  void reset() { record_.reset(); }

  // Null when there is no record.
  T* get() { return record_.data(); }
  const T* get() const { return record_.data(); }
  explicit operator bool() const { return !record_.empty(); }
  T* operator->() { return get(); }
  const T* operator->() const { return get(); }
  T& operator*() { return *get(); }
  const T& operator*() const { return *get(); }

 private:
  OwnedArray<T> record_;
};

}  // namespace qev::toolkit::zul
