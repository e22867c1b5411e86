// Turns what the server holds into the library's records.
#pragma once

#include <bit>
#include <memory>
#include <span>
#include <vector>

#include "online/stand_in.h"
#include "qev/host/room_server.h"

namespace qev::host::rooms {

// Owns all that a reply or an event points to. Each list is a block of exactly its size, so that a
// sanitizer sees a reader who goes past its end.
class Records {
 public:
  template <class T>
  const T* keep(T value) {
    return keepList(std::vector<T>{std::move(value)}).items;
  }

  template <class T>
  matching::List<T> keepList(const std::vector<T>& values) {
    const auto block = std::make_shared<const std::vector<T>>(values);
    blocks_.push_back(block);
    return *block;
  }

  // Those of `ids` that have a value, in that order.
  matching::List<matching::BinaryAttribute> attributes(const AttributeValues& values,
                                                       matching::List<uint16_t> ids);

  matching::Member member(const Room& room, const RoomMember& member);
  matching::JoinedRoom joinedRoom(const Room& room, uint16_t ownMemberId);
  matching::ListedRoom listedRoom(const Room& room, matching::List<uint16_t> ids);

 private:
  std::vector<std::shared_ptr<const void>> blocks_;
};

inline constexpr uint16_t kInternalIds[] = {matching::kInternal1, matching::kInternal2};

matching::User userOf(const Account& account);
matching::RoomData dataOf(const Room& room);

}  // namespace qev::host::rooms
