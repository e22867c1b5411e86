#include "qev/json/byte_string.h"

#include <algorithm>
#include <limits>

#include "../assertion.h"

namespace qev::Json {
namespace {

constexpr size_t kUnlimited = std::numeric_limits<size_t>::max();

// The line numbers that the assertion messages of strcat() and strchr() carry.
constexpr int kStrcatDestLine = 26;
constexpr int kStrcatSrcLine = 27;
constexpr int kStrcatOverlapLine = 28;
constexpr int kStrchrTextLine = 39;

char* strtokPosition = nullptr;

size_t lengthWithin(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length] != '\0') {
    ++length;
  }
  return length;
}

int32_t unchanged(int32_t character) { return character; }

size_t limitOf(int32_t count) { return std::max(count, 0); }

template <int32_t (*kFold)(int32_t)>
int32_t compare(const char* first, const char* second, size_t limit) {
  if (!first || !second) {
    return (first != nullptr) - (second != nullptr);
  }
  for (size_t index = 0; index < limit; ++index) {
    const int32_t difference = kFold(static_cast<unsigned char>(first[index])) -
                               kFold(static_cast<unsigned char>(second[index]));
    if (difference != 0 || first[index] == '\0') {
      return difference;
    }
  }
  return 0;
}

// Copies at most `limit` bytes and a terminator.
void copyTerminated(char* dest, const char* src, size_t limit) {
  const size_t length = lengthWithin(src, limit);
  memcpy(dest, src, length);
  dest[length] = '\0';
}

// The length of the leading run of bytes that are all inside the set, or all outside it.
size_t span(const char* text, const char* set, bool inside) {
  size_t length = 0;
  while (text[length] != '\0' && (strrchr(set, text[length]) != nullptr) == inside) {
    ++length;
  }
  return length;
}

}  // namespace

size_t strlen(const char* text) { return text ? lengthWithin(text, kUnlimited) : 0; }

int32_t strcmp(const char* first, const char* second) {
  return compare<unchanged>(first, second, kUnlimited);
}

int32_t strncmp(const char* first, const char* second, int32_t count) {
  return compare<unchanged>(first, second, limitOf(count));
}

int32_t strcasecmp(const char* first, const char* second) {
  return compare<tolower>(first, second, kUnlimited);
}

int32_t strncasecmp(const char* first, const char* second, int32_t count) {
  return compare<tolower>(first, second, limitOf(count));
}

char* strcat(char* dest, const char* src) {
  require(dest, kByteStringSource, kStrcatDestLine, "strcat", "dest");
  require(src, kByteStringSource, kStrcatSrcLine, "strcat", "src");
  require(dest + strlen(dest) != src + strlen(src), kByteStringSource, kStrcatOverlapLine, "strcat",
          "dest+strlen(dest) != src+strlen(src)");
  return strncat(dest, src, kUnlimited);
}

char* strcpy(char* dest, const char* src) {
  if (!dest || !src) {
    return nullptr;
  }
  copyTerminated(dest, src, kUnlimited);
  return dest;
}

char* strncpy(char* dest, const char* src, ptrdiff_t count) {
  if (!dest || !src) {
    return nullptr;
  }
  if (count > 0) {
    const size_t length = lengthWithin(src, count);
    memcpy(dest, src, length);
    std::fill(dest + length, dest + count, '\0');
  }
  return dest;
}

char* strncat(char* dest, const char* src, size_t count) {
  if (!dest || !src) {
    return nullptr;
  }
  copyTerminated(dest + strlen(dest), src, count);
  return dest;
}

size_t strlcpy(char* dest, const char* src, size_t size) {
  if (!dest || !src) {
    return 0;
  }
  const size_t length = strlen(src);
  if (size > 0) {
    copyTerminated(dest, src, size - 1);
  }
  return length;
}

size_t strlcat(char* dest, const char* src, size_t size) {
  if (!dest || !src) {
    return 0;
  }
  const size_t used = lengthWithin(dest, size);
  return used + strlcpy(dest + used, src, size - used);
}

const char* strchr(const char* text, int32_t character) {
  require(text, kByteStringSource, kStrchrTextLine, "strchr", "ss");
  for (; static_cast<signed char>(*text) != character; ++text) {
    if (*text == '\0') {
      return nullptr;
    }
  }
  return text;
}

const char* strrchr(const char* text, int32_t character) {
  if (!text) {
    return nullptr;
  }
  const char* last = nullptr;
  do {
    if (*text == static_cast<char>(character)) {
      last = text;
    }
  } while (*text++ != '\0');
  return last;
}

size_t strspn(const char* text, const char* set) { return span(text, set, /*inside=*/true); }

size_t strcspn(const char* text, const char* set) { return span(text, set, /*inside=*/false); }

const char* strpbrk(const char* text, const char* set) {
  text += strcspn(text, set);
  return *text == '\0' ? nullptr : text;
}

const char* strstr(const char* haystack, const char* needle) {
  const size_t length = strlen(needle);
  for (; compare<unchanged>(haystack, needle, length) != 0; ++haystack) {
    if (*haystack == '\0') {
      return nullptr;
    }
  }
  return haystack;
}

char* strtok_r(char* text, const char* delimiters, char** save) {
  char* token = text ? text : *save;
  if (!token) {
    return nullptr;
  }
  token += strspn(token, delimiters);
  char* end = token + strcspn(token, delimiters);
  *save = *end == '\0' ? nullptr : end + 1;
  if (end == token) {
    return nullptr;
  }
  *end = '\0';
  return token;
}

char* strtok(char* text, const char* delimiters) {
  return strtok_r(text, delimiters, &strtokPosition);
}

void* memcpy(void* dest, const void* src, size_t count) {
  for (size_t index = 0; index < count; ++index) {
    static_cast<char*>(dest)[index] = static_cast<const char*>(src)[index];
  }
  return dest;
}

const void* memchr(const void* bytes, int32_t character, size_t count) {
  const auto* first = static_cast<const char*>(bytes);
  const char* found = std::find(first, first + count, static_cast<char>(character));
  return found == first + count ? nullptr : found;
}

int32_t toupper(int32_t character) {
  return character >= 'a' && character <= 'z' ? character - 'a' + 'A' : character;
}

int32_t tolower(int32_t character) {
  return character >= 'A' && character <= 'Z' ? character - 'A' + 'a' : character;
}

}  // namespace qev::Json
