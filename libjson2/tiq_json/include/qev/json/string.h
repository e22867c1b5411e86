// The JSON library's byte string: the text of string values and the key of object members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qev::Json {

// Selects the constructors that allocate nothing and leave a handle without storage.
struct NoStorage {};

// Always terminated, at most 2^32 - 2 bytes long (asking for more aborts), and in the library's
// memory. An empty string has no data block.
//
// A String whose record could not be allocated has no storage. It reads as "", ignores every
// change, equals nothing, compares as 0 with anything, finds nothing, and is not even empty().
class String {
 public:
  struct Buffer {
    char* data;
    uint32_t length;
    uint32_t capacity;  // of the data block, terminator included; 0 when there is none
  };

  static constexpr size_t npos = ~size_t{0};

  String();
  String(const char* text);  // null reads as ""
  String(const String& other);
  constexpr explicit String(NoStorage) {}
  ~String();

  // NOLINTNEXTLINE(bugprone-unhandled-self-assignment): assign() does.
  String& operator=(const String& other) {
    assign(other);
    return *this;
  }

  bool hasStorage() const { return buffer_ != nullptr; }
  size_t length() const { return buffer_ ? buffer_->length : 0; }
  size_t size() const { return length(); }
  size_t capacity() const { return buffer_ ? buffer_->capacity : 0; }
  bool empty() const { return buffer_ && buffer_->length == 0; }
  const char* c_str() const { return buffer_ ? buffer_->data : ""; }
  std::string_view view() const { return {c_str(), length()}; }
  // 0 beyond the end.
  char at(size_t index) const { return index < length() ? buffer_->data[index] : '\0'; }

  // False, with the string unchanged, when memory runs out. The source may lie in this string. Only
  // the counted form copies NULs; the others stop at the first.
  bool append(const char* bytes, size_t count);
  bool append(const char* text);
  bool append(const String& other) { return append(other.c_str()); }
  bool append(char byte) { return byte == '\0' || append(&byte, 1); }
  String& operator+=(const char* text) {
    append(text);
    return *this;
  }

  // False, with the string left empty, when memory runs out. Bytes that begin with a NUL give an
  // empty string. This string's own c_str(), or a source without storage, changes nothing.
  bool assign(const char* bytes, size_t count);
  bool assign(const String& other);

  // Frees the data block, which resize(0) keeps.
  void clear();
  // New bytes are NULs. These three change nothing when memory runs out.
  void resize(size_t newLength);
  void reserve(size_t newCapacity);
  bool grow_buffer(size_t newCapacity);

  // Negative, 0 or positive, by unsigned bytes up to the first NUL. A null text reads as "".
  int32_t compare(const char* text) const;
  int32_t compare(const String& other) const { return compare(other.c_str()); }
  bool operator==(const char* text) const { return buffer_ && text && view() == text; }
  bool operator==(const String& other) const {
    return buffer_ && other.buffer_ && view() == other.view();
  }

  // The first match that starts at or after `position`, or npos.
  size_t find(const char* needle, size_t position, size_t count) const;
  size_t find(const char* needle, size_t position = 0) const;
  size_t find(const String& needle, size_t position = 0) const;
  size_t find(char byte, size_t position = 0) const;
  // The last match that starts at or before `position`, or npos.
  size_t rfind(const char* needle, size_t position, size_t count) const;
  size_t rfind(const char* needle, size_t position = npos) const;
  size_t rfind(const String& needle, size_t position = npos) const;
  size_t rfind(char byte, size_t position = npos) const;

  // At most `count` bytes from `position`, up to the first NUL among them.
  String substr(size_t position = 0, size_t count = npos) const;

 private:
  friend struct Internals;

  bool replaceWith(std::string_view bytes);
  bool matchesAt(size_t position, const char* needle, size_t count) const;

  Buffer* buffer_ = nullptr;
};

}  // namespace qev::Json
