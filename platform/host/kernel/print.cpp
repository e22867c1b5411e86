/*
 * Formats text and sends it to stdout or, while a capture is active, to a string. Both go through
 * one mutex, so messages from several threads do not mix.
 */
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <optional>

#include "qev/host/kernel.h"
#include "qev/platform/libc.h"
#include "support/immortal.h"

namespace qev::host {
namespace {

struct Output {
  std::mutex mutex;
  std::optional<std::string> captured;
};

Output& output() { return immortal<Output>(); }

std::string formatText(const char* format, va_list arguments) {
  va_list measured;
  // vsnprintf uses up its argument list, so measuring works on a copy and leaves the original for
  // the real formatting.
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);

  // A negative length reports a formatting error and gives an empty text. For "abc" the length is
  // 3 and the limit passed below is 4: the final null lands on the string's own terminator.
  std::string text(length > 0 ? length : 0, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

}  // namespace

PrintCapture::PrintCapture() {
  const std::lock_guard lock(output().mutex);
  // The process has a single capture slot, so captures must not overlap: a second one would empty
  // it, and the first to end would end both.
  output().captured.emplace();
}

PrintCapture::~PrintCapture() {
  const std::lock_guard lock(output().mutex);
  output().captured.reset();
}

std::string PrintCapture::text() const {
  const std::lock_guard lock(output().mutex);
  return output().captured.value_or("");
}

}  // namespace qev::host

namespace qev::inline platform::libc {

void print(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  vprint(format, arguments);
  va_end(arguments);
}

void vprint(const char* format, va_list arguments) {
  const std::string text = host::formatText(format, arguments);
  host::Output& output = host::output();
  const std::lock_guard lock(output.mutex);
  if (output.captured) {
    *output.captured += text;
  } else {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
  }
}

}  // namespace qev::inline platform::libc
