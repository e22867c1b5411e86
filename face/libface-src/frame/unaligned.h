#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <type_traits>

namespace qev::face {

// A T at any address. Models and work memory promise no alignment, so the records that lie in them
// are built from these; such a record has no padding, and its declaration is its stored layout.
template <typename T>
class Unaligned {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  Unaligned() = default;
  Unaligned(T value) { std::memcpy(bytes_, &value, kSize); }

  T get() const {
    T value;
    std::memcpy(&value, bytes_, kSize);
    return value;
  }
  operator T() const { return get(); }
  T operator->() const requires std::is_pointer_v<T> { return get(); }

 private:
  // NOLINTNEXTLINE(bugprone-sizeof-expression): a pointer is stored like any other value.
  static constexpr size_t kSize = sizeof(T);

  uint8_t bytes_[kSize];
};

using StoredU16 = Unaligned<uint16_t>;
using StoredI16 = Unaligned<int16_t>;
using StoredI32 = Unaligned<int32_t>;
using StoredF32 = Unaligned<float>;

// An 8-byte field of a model that means nothing in the file and points into the model once that
// is prepared.
template <typename T>
using Link = Unaligned<const T*>;
static_assert(sizeof(Link<uint8_t>) == 8);

// A linked table. A count of 0 or less means none.
template <typename T>
std::span<const T> tableOf(const Link<T>& first, int32_t count) {
  return {first.get(), count > 0 ? static_cast<size_t>(count) : 0};
}

}  // namespace qev::face
