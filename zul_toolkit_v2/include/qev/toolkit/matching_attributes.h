// The named values that a game keeps on a room and on its members.
//
// The game defines them once (matchingSetInitConfiguration), and all consoles must define the same
// ones in the same order: each derives from the list where a value lies in the bytes they exchange.
//
//   scope   visibility  who reads them                 limit
//   room    internal    the members                    448 bytes, in two blocks of 192 and 256
//   room    external    also anyone who finds the room the same again
//   room    search      also search clauses            8 integers and one binary of 64 bytes
//   member  none        the members                    64 bytes
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "qev/platform/export.h"

namespace qev::toolkit::zul {

// In the attributes and clauses of a request, kUnspecified takes the definition's word for it.
enum class AttributeType : uint32_t { kUnspecified = 0, kInteger = 1, kBinary = 2 };
enum class AttributeScope : uint32_t { kUnspecified = 0, kRoom = 1, kMember = 2 };
enum class AttributeVisibility : uint32_t {
  kUnspecified = 0,  // always, for a member's attribute
  kInternal = 1,
  kExternal = 2,
  kSearch = 3,
};

struct MatchingAttributeDefinition {
  static constexpr size_t kMaxNameLength = 31;
  static constexpr uint32_t kIntegerSize = 8;

  char name[kMaxNameLength + 1] = {};  // unique, and not empty
  AttributeType type = AttributeType::kUnspecified;
  AttributeScope scope = AttributeScope::kUnspecified;
  AttributeVisibility visibility = AttributeVisibility::kUnspecified;
  uint32_t size = 0;  // a binary's bytes, 1 or more; 0 or kIntegerSize for an integer
};

// A request needs only `name` and `value`; whatever else it sets has to agree with the definition.
struct MatchingAttribute : MatchingAttributeDefinition {
  static constexpr size_t kMaxValueSize = 256;

  uint8_t value[kMaxValueSize] = {};  // a binary fills the first `size` bytes
  uint8_t reserved[4] = {};

  // A search attribute keeps only the low 32 bits.
  void setInteger(uint64_t integer) { std::memcpy(value, &integer, sizeof(integer)); }

  uint64_t getInteger() const {
    uint64_t integer = 0;
    std::memcpy(&integer, value, sizeof(integer));
    return integer;
  }
};
static_assert(sizeof(MatchingAttribute) == 308);

// Holds for a room whose search attribute of this name compares so with `value`. Integers compare
// unsigned; a binary compares in 64 bytes, whatever its size, and only for equality.
struct MatchingSearchClause : MatchingAttribute {
  enum class Operator : uint32_t {
    kInvalid = 0,
    kEqual = 1,
    kNotEqual = 2,
    kLess = 3,
    kLessOrEqual = 4,
    kGreater = 5,
    kGreaterOrEqual = 6,
  };

  Operator comparison = Operator::kInvalid;  // must be set
  uint8_t padding[4] = {};
};
static_assert(sizeof(MatchingSearchClause) == 316);

// The first attribute of that name, or null.
inline const MatchingAttribute* findAttribute(std::span<const MatchingAttribute> attributes,
                                              const char* name) {
  for (const MatchingAttribute& attribute : attributes) {
    if (name != nullptr && std::strncmp(attribute.name, name, sizeof(attribute.name)) == 0) {
      return &attribute;
    }
  }
  return nullptr;
}

// What the entry functions check of a list: INVALID_ATTRIBUTES_LIST for a count without a list,
// INVALID_ATTRIBUTE_NAME for an empty name, MATCHING_NAMES_OF_ATTRIBUTES_MUST_BE_UNIQUE, or 0.
QEV_EXPORT int32_t matchingValidateAttributes(uint64_t count, const MatchingAttribute* attributes);

// Adds `size` to the sizes in the order in which internal or external attributes are packed: first
// the toolkit's own 64 bytes, which an empty list receives too, then from the largest down. Returns
// the new count, for which the list needs room.
QEV_EXPORT uint64_t matchingInsertSizeDescending(uint32_t* sizes, uint64_t count, uint32_t size);

}  // namespace qev::toolkit::zul
