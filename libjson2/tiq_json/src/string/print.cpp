// The printf forms: the formatter with a sink that fills a buffer, and the debug print.
#include <limits>

#include "qev/json/format.h"
#include "qev/platform/libc.h"

namespace qev::Json {
namespace {

// Keeps the buffer terminated from the start, and drops what does not fit.
struct BufferSink {
  static void receive(void* self, int32_t character) {
    auto& sink = *static_cast<BufferSink*>(self);
    if (character == kFormatBegin || character == kFormatEnd || sink.room == 0) {
      *sink.cursor = '\0';
    } else {
      *sink.cursor++ = static_cast<char>(character);
      --sink.room;
    }
  }

  char* cursor;
  size_t room;  // not counting the terminator
};

// The formatter does the counting.
void discard(void*, int32_t) {}

}  // namespace

int32_t vsnprintf(char* buffer, size_t size, const char* format, va_list arguments) {
  if (size == 0) {
    return vformat(discard, nullptr, format, arguments);
  }
  BufferSink sink{buffer, size - 1};
  return vformat(BufferSink::receive, &sink, format, arguments);
}

int32_t vsprintf(char* buffer, const char* format, va_list arguments) {
  return vsnprintf(buffer, std::numeric_limits<size_t>::max(), format, arguments);
}

int32_t snprintf(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t length = vsnprintf(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}

int32_t sprintf(char* buffer, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int32_t length = vsprintf(buffer, format, arguments);
  va_end(arguments);
  return length;
}

void debugPrintf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  libc::vprint(format, arguments);
  va_end(arguments);
}

}  // namespace qev::Json
