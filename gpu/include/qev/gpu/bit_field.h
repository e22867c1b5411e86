// Names a run of bits once, so that no other line needs its shift or its mask:
//
//   using TilingIndex = BitField</*word*/ 3, /*shift*/ 20, /*width*/ 5, TileMode>;
//   TilingIndex::set(texture.words, TileMode::kThin2d);
//
//   using Enable = RegisterFlag<30>;
//   const bool enabled = Enable::get(registerValue);

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace qev::gpu {

// `Width` bits from bit `Shift` of word `Word` of a record. `Value` is an integer, an enumeration
// or bool. Whatever is stored is masked to the field, so it never spills into a neighbour.
template <size_t Word, unsigned Shift, unsigned Width, typename Value = uint32_t>
struct BitField {
  static_assert(Width >= 1 && Shift + Width <= 32);

  static constexpr uint32_t kMax = UINT32_MAX >> (32 - Width);
  static constexpr uint32_t kMask = kMax << Shift;

  // The value in position, for composing a word with `|`.
  static constexpr uint32_t encode(Value value) {
    return (static_cast<uint32_t>(value) & kMax) << Shift;
  }

  // On the word that holds the field.
  static constexpr Value get(uint32_t word) { return static_cast<Value>((word >> Shift) & kMax); }
  static constexpr void set(uint32_t& word, Value value) { word = (word & ~kMask) | encode(value); }

  // On a whole record.
  template <size_t Count>
  static constexpr Value get(const std::array<uint32_t, Count>& words) {
    return get(std::get<Word>(words));
  }
  template <size_t Count>
  static constexpr void set(std::array<uint32_t, Count>& words, Value value) {
    set(std::get<Word>(words), value);
  }
};

template <size_t Word, unsigned Bit>
using BitFlag = BitField<Word, Bit, 1, bool>;

// The same for a value of one word.
template <unsigned Shift, unsigned Width, typename Value = uint32_t>
using RegisterField = BitField<0, Shift, Width, Value>;

template <unsigned Bit>
using RegisterFlag = BitFlag<0, Bit>;

}  // namespace qev::gpu
