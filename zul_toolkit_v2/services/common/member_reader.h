// Reads the members of a reply's object from a table of key, field and rule.
//
//   return MemberReader(object)
//       .always("teamId", team.teamId)
//       .ifPresent("iconUrl", team.iconUrl)
//       .ifPresent("role", member.role, kRoleRule)
//       .always("friends", team.friends, listOf(readIdentity))
//       .result();
//
// A rule is called with the field and the member's value, and returns a result or nothing. Without
// one, the field's type decides.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {

// The rule for flags, numbers and texts. A number keeps the low bits that its field holds.
struct ReadByType {
  void operator()(bool& field, const Json::Value& value) const { field = value.getBoolean(); }

  template <std::unsigned_integral T>
  void operator()(T& field, const Json::Value& value) const {
    field = static_cast<T>(value.getUInteger());
  }

  void operator()(std::span<char> field, const Json::Value& value) const { readText(field, value); }

  int32_t operator()(OwnedText& field, const Json::Value& value) const {
    return field.assign(stringOf(value));
  }
};

// The rule for an enumeration that goes by where a text sorts beside a known one, byte by byte.
template <class Enum>
struct SortOrderRule {
  std::string_view known;
  Enum before;
  Enum equal;
  Enum after;

  Enum of(const Json::Value& value) const {
    const int order = stringOf(value).compare(known);
    return order < 0 ? before : order == 0 ? equal : after;
  }

  void operator()(Enum& field, const Json::Value& value) const { field = of(value); }
};

// The rule for an owned array, from that for one element.
template <class Rule>
constexpr auto listOf(Rule rule) {
  return [rule](auto& list, const Json::Value& array) { return readList(list, array, rule); };
}

// The first failure is remembered, and the rows after it are not read.
class MemberReader {
 public:
  explicit MemberReader(const Json::Value& object) : object_(object) {}

  // A member that is missing reads as empty, 0 or false.
  template <class Field, class Rule = ReadByType>
  MemberReader& always(const char* key, Field& field, Rule rule = {}) {
    return read(field, object_[key], rule);
  }

  // A member that is missing or null leaves the field as it is.
  template <class Field, class Rule = ReadByType>
  MemberReader& ifPresent(const char* key, Field& field, Rule rule = {}) {
    const Json::Value& value = object_[key];
    return isPresent(value) ? read(field, value, rule) : *this;
  }

  // For a field, or a base class, whose members lie in this same object.
  template <class Field, class Rule>
  MemberReader& inPlace(Field& field, Rule rule) {
    return read(field, object_, rule);
  }

  int32_t result() const { return result_; }

 private:
  template <class Field, class Rule>
  MemberReader& read(Field& field, const Json::Value& value, Rule& rule) {
    if (result_ == kOk) {
      result_ = resultOf(rule, field, value);
    }
    return *this;
  }

  const Json::Value& object_;
  int32_t result_ = kOk;
};

}  // namespace qev::toolkit::zul
