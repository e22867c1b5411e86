// Owned members, as in owned.h, whose class is one of several and known only from a reply.
//
//   if (const auto* match = event.detail.as<TeamMatchEventDetail>()) { ... }
//   for (const TeamMatchEventDetail& match : bracket.matches.as<TeamMatchEventDetail>()) { ... }
#pragma once

#include <cstdint>
#include <span>
#include <variant>

#include "qev/toolkit/owned.h"

namespace qev::toolkit::zul {

// An array whose elements are all of one of the classes.
template <class... Classes>
class OwnedArrayChoice {
 public:
  // Replaces the contents with an empty array of `T`, to be filled.
  template <class T>
  OwnedArray<T>& choose() {
    return array_.template emplace<OwnedArray<T>>();
  }

  // Empty when the elements are of another class.
  template <class T>
  std::span<T> as() {
    return elementsOf<T>(std::get_if<OwnedArray<T>>(&array_));
  }

  template <class T>
  std::span<const T> as() const {
    return elementsOf<const T>(std::get_if<OwnedArray<T>>(&array_));
  }

  uint64_t size() const { return (as<Classes>().size() + ...); }
  bool empty() const { return size() == 0; }

 private:
  template <class T>
  static std::span<T> elementsOf(auto* array) {
    return array != nullptr ? std::span<T>(array->data(), array->size()) : std::span<T>();
  }

  std::variant<OwnedArray<Classes>...> array_;
};

// One record of one of the classes, or none.
template <class... Classes>
class OwnedRecordChoice {
 public:
  // Replaces the record with a `T` at its defaults. On FAILED_TO_ALLOCATE there is none.
  template <class T>
  [[nodiscard]] int32_t allocate() {
    return record_.template choose<T>().allocate(1);
  }

  // Null when there is no record, or one of another class.
  template <class T>
  T* as() {
    return record_.template as<T>().data();
  }

  template <class T>
  const T* as() const {
    return record_.template as<T>().data();
  }

  explicit operator bool() const { return !record_.empty(); }

 private:
  OwnedArrayChoice<Classes...> record_;
};

}  // namespace qev::toolkit::zul
