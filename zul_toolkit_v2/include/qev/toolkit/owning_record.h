// Records that own several blocks, and are copied whole or not at all.
//
//   struct TeamFields {
//     OwnedText name;
//     uint32_t size = 0;
//
//     auto ownedMembers() const { return std::tie(name); }
//   };
//   struct Team : OwningRecord<TeamFields> {};
//
// Such a record has reset, copyFrom and deep copies. When one of its owned members cannot be
// allocated, the copy is left reset. A record or an array element inside it answers for itself: it
// may be left reset in a copy that is otherwise whole.
#pragma once

#include <array>
#include <tuple>

#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {
namespace record_detail {

template <class Owned>
bool ownsBlock(const Owned& member) {
  if constexpr (requires { member.empty(); }) {
    return !member.empty();
  } else {
    return static_cast<bool>(member);
  }
}

template <class... Owned>
std::array<bool, sizeof...(Owned)> whichOwnBlocks(const std::tuple<const Owned&...>& members) {
  return std::apply(
      [](const Owned&... each) { return std::array<bool, sizeof...(Owned)>{ownsBlock(each)...}; },
      members);
}

template <class Fields>
struct Listed : Fields {
  void reset() { *this = Listed(); }

  bool isWholeCopyOf(const Listed& source) const {
    return whichOwnBlocks(this->ownedMembers()) == whichOwnBlocks(source.ownedMembers());
  }
};

}  // namespace record_detail

template <class Fields>
using OwningRecord = AllOrNothing<record_detail::Listed<Fields>>;

// The record `Base` with a further level of fields. Its reset and copyFrom touch that level alone.
// Construction and assignment copy every level, and a failure resets only the level that it hits.
template <class Base, class Fields>
struct ExtendedRecord : Base, OwningRecord<Fields> {
  using OwningRecord<Fields>::reset;
  using OwningRecord<Fields>::copyFrom;
};

}  // namespace qev::toolkit::zul
