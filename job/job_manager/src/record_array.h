#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>

namespace qev::jobs {

// Objects in the manager's block, `kStride` bytes apart. The strides are part of the size that the
// game is told, so they stay the same when a class gains or loses a member.
template <typename T, size_t kStride>
class RecordArray {
 public:
  void placeAt(std::byte* memory) { memory_ = memory; }

  template <typename... Arguments>
  T& construct(size_t index, Arguments&&... arguments) const {
    static_assert(sizeof(T) <= kStride && kStride % alignof(T) == 0);
    return *::new (address(index)) T(std::forward<Arguments>(arguments)...);
  }

  T& operator[](size_t index) const { return *std::launder(static_cast<T*>(address(index))); }

  // The records from `index` on.
  RecordArray from(size_t index) const {
    RecordArray rest;
    rest.placeAt(memory_ + index * kStride);
    return rest;
  }

  // Which of the first `count` records starts at `pointer`, if any. Any pointer may be asked about.
  std::optional<uint32_t> indexOf(const void* pointer, uint32_t count) const {
    const uintptr_t offset =
        reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(memory_);
    if (offset >= count * kStride || offset % kStride != 0) {
      return std::nullopt;
    }
    return static_cast<uint32_t>(offset / kStride);
  }

 private:
  void* address(size_t index) const { return memory_ + index * kStride; }

  std::byte* memory_ = nullptr;
};

}  // namespace qev::jobs
