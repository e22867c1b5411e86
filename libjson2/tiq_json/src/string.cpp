#include "qev/json/string.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "allocation.h"
#include "assertion.h"
#include "qev/json/byte_string.h"

namespace qev::Json {
namespace {

constexpr size_t kMaxCapacity = std::numeric_limits<uint32_t>::max();
// Or-ed into a requested capacity in growth mode, which leaves small strings some room.
constexpr size_t kGrowthPadding = 16;

char sharedEmptyText[1] = "";  // never written
constexpr String::Buffer kEmptyBuffer{sharedEmptyText, 0, 0};

size_t grownCapacity(size_t capacity, size_t needed) {
  if (!isGrowthModeSet()) {
    return needed;
  }
  const size_t padded = needed | kGrowthPadding;
  return padded / 3 < capacity / 2 ? std::min(capacity + capacity / 2, kMaxCapacity) : padded;
}

// The capacity that `length` + `extra` bytes need. Saturates, so that it fails the size assertion.
size_t capacityFor(size_t length, size_t extra) {
  return length + std::min(extra, kMaxCapacity) + 1;
}

void setLength(String::Buffer& buffer, size_t length) {
  buffer.data[length] = '\0';
  buffer.length = static_cast<uint32_t>(length);
}

// Frees the buffer's data block and gives it another.
void install(String::Buffer& buffer, const String::Buffer& replacement) {
  if (buffer.capacity != 0) {
    memFree(buffer.data);
  }
  buffer = replacement;
}

// Gives the buffer a new block that holds `head` and `tail`. Either may lie in the old block.
bool rebuild(String::Buffer& buffer, size_t capacity, std::string_view head,
             std::string_view tail = {}) {
  auto* block = static_cast<char*>(memAlloc(capacity));
  if (!block) {
    return false;
  }
  head.copy(block, head.size());
  tail.copy(block + head.size(), tail.size());
  install(buffer, {block, 0, static_cast<uint32_t>(capacity)});
  setLength(buffer, head.size() + tail.size());
  return true;
}

bool growAndAppend(String::Buffer& buffer, size_t needed, std::string_view tail) {
  require(needed <= kMaxCapacity, kStringSource, __LINE__, "grow_buffer",
          "new_size <= alloc.max_counter()");
  return rebuild(buffer, grownCapacity(buffer.capacity, needed), {buffer.data, buffer.length},
                 tail);
}

}  // namespace

String::String() : buffer_(create<Buffer>(kEmptyBuffer)) {}

String::String(const char* text) : String() { assign(text, strlen(text)); }

String::String(const String& other)
    : buffer_(other.buffer_ ? create<Buffer>(kEmptyBuffer) : nullptr) {
  assign(other);
}

String::~String() {
  clear();
  destroy(buffer_);
}

bool String::append(const char* bytes, size_t count) {
  if (!buffer_) {
    return false;
  }
  if (!bytes || count == 0) {
    return true;
  }
  const size_t needed = capacityFor(buffer_->length, count);
  if (needed > buffer_->capacity) {
    return growAndAppend(*buffer_, needed, {bytes, count});
  }
  std::memmove(buffer_->data + buffer_->length, bytes, count);
  setLength(*buffer_, needed - 1);
  return true;
}

bool String::append(const char* text) { return append(text, strlen(text)); }

bool String::assign(const char* bytes, size_t count) {
  if (!buffer_) {
    return false;
  }
  if (bytes == buffer_->data) {
    return true;
  }
  if (!bytes || count == 0 || bytes[0] == '\0') {
    return replaceWith({});
  }
  require(count < kMaxCapacity, kStringSource, __LINE__, "assign",
          "(len+1) <= alloc.max_counter()");
  return replaceWith({bytes, count});
}

bool String::assign(const String& other) {
  if (!buffer_ || !other.buffer_) {
    return false;
  }
  return buffer_ == other.buffer_ || replaceWith(other.view());
}

bool String::replaceWith(std::string_view bytes) {
  if (!bytes.empty() && rebuild(*buffer_, bytes.size() + 1, bytes)) {
    return true;
  }
  clear();
  return bytes.empty();
}

void String::clear() {
  if (buffer_) {
    install(*buffer_, kEmptyBuffer);
  }
}

void String::resize(size_t newLength) {
  const size_t oldLength = length();
  if (newLength == oldLength) {
    return;
  }
  if (newLength > oldLength) {
    if (!grow_buffer(capacityFor(0, newLength))) {
      return;
    }
    std::fill(buffer_->data + oldLength, buffer_->data + newLength, '\0');
  }
  setLength(*buffer_, newLength);
}

void String::reserve(size_t newCapacity) {
  if (buffer_) {
    require(newCapacity <= kMaxCapacity, kStringSource, __LINE__, "reserve",
            "num <= alloc.max_counter()");
    grow_buffer(newCapacity);
  }
}

bool String::grow_buffer(size_t newCapacity) {
  return buffer_ && (buffer_->capacity >= newCapacity || growAndAppend(*buffer_, newCapacity, {}));
}

int32_t String::compare(const char* text) const {
  return buffer_ ? strcmp(buffer_->data, text ? text : "") : 0;
}

bool String::matchesAt(size_t position, const char* needle, size_t count) const {
  const size_t compared = std::min<size_t>(count, std::numeric_limits<int32_t>::max());
  return strncmp(buffer_->data + position, needle, static_cast<int32_t>(compared)) == 0;
}

size_t String::find(const char* needle, size_t position, size_t count) const {
  if (!buffer_ || count > length()) {
    return npos;
  }
  for (; position <= length() - count; ++position) {
    if (count == 0 || matchesAt(position, needle, count)) {
      return position;
    }
  }
  return npos;
}

size_t String::find(const char* needle, size_t position) const {
  return find(needle, position, strlen(needle));
}

size_t String::find(const String& needle, size_t position) const {
  return find(needle.c_str(), position);
}

size_t String::find(char byte, size_t position) const { return view().find(byte, position); }

size_t String::rfind(const char* needle, size_t position, size_t count) const {
  if (!buffer_ || count > length()) {
    return npos;
  }
  // Stepping back from 0 wraps to npos.
  size_t start = std::min(length() - count, position);
  while (start != npos && count != 0 && !matchesAt(start, needle, count)) {
    --start;
  }
  return start;
}

size_t String::rfind(const char* needle, size_t position) const {
  return rfind(needle, position, strlen(needle));
}

size_t String::rfind(const String& needle, size_t position) const {
  return rfind(needle.c_str(), position);
}

size_t String::rfind(char byte, size_t position) const { return view().rfind(byte, position); }

String String::substr(size_t position, size_t count) const {
  String part;
  if (position < length()) {
    const std::string_view bytes = view().substr(position, count);
    part.assign(bytes.data(), std::min(bytes.size(), bytes.find('\0')));
  }
  return part;
}

}  // namespace qev::Json
