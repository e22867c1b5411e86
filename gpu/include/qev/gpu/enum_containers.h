#pragma once

#include <cstdint>

namespace qev::gpu {

// A set of enumerators below 8, in one byte. `= {}` empties it.
template <typename Enum>
struct EnumSet {
  constexpr bool contains(Enum member) const { return (bits & bitOf(member)) != 0; }
  constexpr bool empty() const { return bits == 0; }
  constexpr void add(Enum member) { bits |= bitOf(member); }
  constexpr void remove(Enum member) { bits &= ~bitOf(member); }

  static constexpr uint8_t bitOf(Enum member) { return 1u << static_cast<uint32_t>(member); }

  uint8_t bits;
};

// An element for each enumerator below `Count`, indexed by the enumeration itself.
template <typename Enum, typename Element, uint32_t Count>
struct EnumArray {
  constexpr Element& operator[](Enum index) { return elements[static_cast<uint32_t>(index)]; }
  constexpr const Element& operator[](Enum index) const {
    return elements[static_cast<uint32_t>(index)];
  }

  constexpr Element* begin() { return elements; }
  constexpr Element* end() { return elements + Count; }

  Element elements[Count];
};

}  // namespace qev::gpu
