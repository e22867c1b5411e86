// Turns JSON text into a tree.
//
//   Json::Value root;
//   int32_t result = Json::Parser::parseFromMemory(root, text, length);
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/json/value.h"

namespace qev::Json {

// Strict about structure and escapes, lenient elsewhere: any run of number characters is a number,
// text after the first value is not read, UTF-8 is not checked, an escaped NUL is dropped, and a
// repeated key keeps its last value. Integers that fit 64 bits are exact; reals may be off in their
// last bits.
//
// Each form first frees what `root` held, so the text must not lie in it. The result is 0,
// QEV_JSON_ERROR_NOT_INITIALIZED, QEV_JSON_ERROR_PARSE, QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED, or
// QEV_JSON_ERROR_NOMEM if an allocation of the library failed meanwhile, on any thread. After a
// failure `root` holds what had been built. Parses of different trees may run side by side.
class Parser {
 public:
  // Arrays and objects nested more deeply are QEV_JSON_ERROR_PARSE.
  static constexpr size_t kMaxDepth = 128;

  // Stores the next byte and returns 0, or returns a negative status when there is none. If the
  // value is not complete by then, that status is the result of the parse.
  using ReadFunction = int32_t (*)(char* byte, void* userData);

  // QEV_JSON_ERROR_INVALID_ARGUMENT for a null function.
  static int32_t parse(Value& root, ReadFunction read, void* userData);
  static int32_t parseFromMemory(Value& root, const char* text, size_t length);
  // Also QEV_JSON_ERROR_NO_FILE_BUFFER, QEV_JSON_ERROR_FILE_NOT_FOUND and the kernel's codes.
  static int32_t parseFromFile(Value& root, const char* path);
};

// The parser's decimal conversion: blanks, any number of signs, digits with an optional point, and
// an optional exponent after e, E, d or D. What follows is ignored. A null or malformed text is 0.
double stringToReal(const char* text);

}  // namespace qev::Json
