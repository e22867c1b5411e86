// How a room's internal attributes, and likewise its external ones, share two blocks: the largest
// first, equal ones in the order of their definition, each into the first block that has room.
// Every console has to arrive at the same layout.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qev/toolkit/matching_attributes.h"
#include "services/matching/shared_formats.h"

namespace qev::toolkit::zul {

// The bytes that the attribute takes.
constexpr uint32_t packedSizeOf(const MatchingAttributeDefinition& definition) {
  return definition.type == AttributeType::kInteger ? MatchingAttributeDefinition::kIntegerSize
                                                    : definition.size;
}

// `list` is in packing order, but for its last place, which is free.
template <class T, class SizeOf>
void insertInPackingOrder(std::span<T> list, T item, SizeOf sizeOf) {
  const auto last = list.end() - 1;
  const auto place = std::find_if(list.begin(), last,
                                  [&](const T& other) { return sizeOf(other) < sizeOf(item); });
  std::copy_backward(place, last, list.end());
  *place = item;
}

class BlockPacker {
 public:
  struct Place {
    size_t block;  // 0 or 1
    uint64_t offset;
  };

  // For sizes in packing order. What does not fit the first block goes into the second.
  Place place(uint64_t size) {
    const size_t block = used_[0] + size <= sizeof(RoomBlock) ? 0 : 1;
    const Place found{block, used_[block]};
    used_[block] += size;
    return found;
  }

  bool everythingFitted() const { return used_[1] <= sizeof(RoomBlock); }

 private:
  uint64_t used_[2] = {kBlockHeaderSize, 0};
};

// The rules of an init configuration. One that passes has a place for each of its attributes.
int32_t checkDefinitions(std::span<const MatchingAttributeDefinition> definitions);

}  // namespace qev::toolkit::zul
