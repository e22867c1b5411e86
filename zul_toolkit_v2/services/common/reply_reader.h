// Moves the members of a parsed reply into payloads. A member that is missing or of another kind
// reads as empty, 0 or false, so none of these fails except for lack of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "core/result.h"
#include "core/text.h"
#include "qev/json/json.h"
#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

// Calls a reader that may or may not return a result.
template <class Read, class... Arguments>
int32_t resultOf(Read& read, Arguments&... arguments) {
  if constexpr (std::is_void_v<std::invoke_result_t<Read&, Arguments&...>>) {
    read(arguments...);
    return kOk;
  } else {
    return read(arguments...);
  }
}

inline bool isPresent(const Json::Value& value) {
  return value.getType() != Json::ValueType::kNull;
}

inline std::string_view stringOf(const Json::Value& value) { return value.getString().view(); }

// As many bytes as the field holds besides its terminator.
inline void readText(std::span<char> field, const Json::Value& value) {
  copyText(field, stringOf(value));
}

// From a text; see parseAccountId.
inline uint64_t accountIdOf(const Json::Value& value) {
  return parseAccountId(value.getString().c_str());
}

// From an object's "accountId" and "onlineId".
void readIdentity(UserIdentity& user, const Json::Value& object);

// Decodes a base64 text, keeps the bytes that fit the field and stores their number in `size`.
int32_t readBase64(std::span<uint8_t> field, uint64_t& size, const Json::Value& value);

// The same for all of the bytes, however many.
int32_t readOwnedBase64(OwnedArray<uint8_t>& field, const Json::Value& value);

// Hands out an array's elements in order, and null values once they have run out. Arrays are linked
// lists, so indexing one in a loop would take quadratic time.
class ElementCursor {
 public:
  explicit ElementCursor(const Json::Value& array)
      : next_(array.getArray().begin()), end_(array.getArray().end()) {}

  bool hasNext() const { return next_ != end_; }
  const Json::Value& next() { return hasNext() ? *next_++ : missing_; }

 private:
  Json::Array::const_iterator next_;
  Json::Array::const_iterator end_;
  Json::Value missing_;
};

// Makes `list` `count` entries long, and calls `read(entry, element)` for each with the array's
// next element. `read` returns a result or nothing; after a failure the list stays as far as it
// got.
template <class T, class Read>
int32_t readList(OwnedArray<T>& list, uint64_t count, const Json::Value& array, Read read) {
  RETURN_IF_FAILED(list.allocate(count));
  ElementCursor elements(array);
  for (T& entry : list) {
    RETURN_IF_FAILED(resultOf(read, entry, elements.next()));
  }
  return kOk;
}

// The same with one entry for each element.
template <class T, class Read>
int32_t readList(OwnedArray<T>& list, const Json::Value& array, Read read) {
  return readList(list, array.getArray().size(), array, read);
}

// A text of the server and the value that it stands for.
template <class Enum>
struct NamedValue {
  std::string_view text;
  Enum value;
};

// The value whose text this is, or else `fallback`.
template <class Enum, size_t kCount>
Enum valueNamed(std::string_view text, const NamedValue<Enum> (&names)[kCount],
                Enum fallback = Enum()) {
  for (const NamedValue<Enum>& name : names) {
    if (name.text == text) {
      return name.value;
    }
  }
  return fallback;
}

}  // namespace qev::toolkit::zul
