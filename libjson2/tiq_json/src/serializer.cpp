#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "callback_scope.h"
#include "escapes.h"
#include "internals.h"
#include "qev/common/return_if_failed.h"
#include "qev/json/errors.h"
#include "qev/json/format.h"
#include "qev/json/value.h"
#include "special_float.h"

namespace qev::Json {
namespace {

// Enough for any 64-bit integer, and for a double in either notation.
using ShortText = std::array<char, 32>;

constexpr int kRoundTripDigits = 17;
// From here up the library's own "%f" would print its clamp instead of the number.
constexpr double kFixedPointLimit = 2147483648.0;
constexpr unsigned char kDelete = 0x7F;

template <typename Argument>
std::string_view formatted(ShortText& text, const char* format, Argument argument) {
  snprintf(text.data(), text.size(), format, argument);
  return text.data();
}

// What "%1.17g" gives in the "C" locale.
std::string_view formatExactly(ShortText& text, double number) {
  const auto written = std::to_chars(text.data(), text.data() + text.size(), number,
                                     std::chars_format::general, kRoundTripDigits);
  return {text.data(), written.ptr};
}

std::string_view withoutZeroFraction(std::string_view text) {
  const size_t point = text.find('.');
  if (point != text.npos && text.find_first_not_of('0', point + 1) == text.npos) {
    text.remove_suffix(text.size() - point);
  }
  return text;
}

bool appendBytes(String& buffer, std::string_view bytes) {
  return buffer.append(bytes.data(), bytes.size());
}

bool writeReal(String& buffer, double number) {
  const size_t lengthBefore = buffer.length();
  if (writeSpecialFloat(number, buffer)) {
    return buffer.length() > lengthBefore;
  }
  if (std::isnan(number)) {
    return buffer.append("null");
  }
  ShortText text;
  const bool isLarge = std::isfinite(number) && std::fabs(number) >= kFixedPointLimit;
  return appendBytes(buffer, withoutZeroFraction(library.parameterMode || isLarge
                                                     ? formatExactly(text, number)
                                                     : formatted(text, "%f", number)));
}

bool needsEscape(char byte) {
  return isControl(byte) || byte == kDelete || byte == '"' || byte == '\\' || byte == '/';
}

bool writeEscape(String& buffer, char byte) {
  char text[sizeof("\\u0000")];
  if (const char letter = escapeLetterFor(byte)) {
    snprintf(text, sizeof(text), "\\%c", letter);
  } else {
    snprintf(text, sizeof(text), "\\u%04x", byte);
  }
  return buffer.append(text);
}

// Hands the piece on if all of it could be appended.
int32_t endPiece(bool isWhole, String& scratch, SinkFunction sink, void* sinkData) {
  return isWhole ? sink(scratch, sinkData) : QEV_JSON_ERROR_NOMEM;
}

// Out of line, to keep its locals off the frame that each level of nesting costs.
[[gnu::noinline]] int32_t writeScalar(const Value& value, String& scratch, SinkFunction sink,
                                      void* sinkData) {
  if (const String* string = value.getStringPointer()) {
    return endPiece(writeEscapedString(scratch, *string), scratch, sink, sinkData);
  }
  if (const double* number = value.getRealPointer(); number && isSpecialFloat(*number)) {
    const CallbackScope scope;
    if (const auto callback = scope.resolve<SpecialFloatCallback>(value)) {
      bool rejected = false;
      const Value substitute = callback.function(kSpecialFloatSerializing, Internals::parent(value),
                                                 callback.userData, &rejected, *number);
      return rejected ? QEV_JSON_ERROR_SPECIAL_FLOAT_REJECTED
                      : substitute.writeTo(scratch, sink, sinkData);
    }
  }
  return endPiece(value.toText(scratch), scratch, sink, sinkData);
}

// An element and a member differ in what precedes the value, and in where the value is.
bool writeLabel(String&, const Value&) { return true; }

bool writeLabel(String& scratch, const KeyValue& member) {
  return writeEscapedString(scratch, member.key) && scratch.append(':');
}

const Value& valueOf(const Value& element) { return element; }

const Value& valueOf(const KeyValue& member) { return member.value; }

template <char kOpening, char kClosing, typename Container>
int32_t writeContainer(const Container& items, String& scratch, SinkFunction sink, void* sinkData) {
  RETURN_IF_FAILED(endPiece(scratch.append(kOpening), scratch, sink, sinkData));
  bool isFirst = true;
  for (const auto& item : items) {
    const bool isSeparated = std::exchange(isFirst, false) || scratch.append(',');
    if (!isSeparated || !writeLabel(scratch, item)) {
      return QEV_JSON_ERROR_NOMEM;
    }
    RETURN_IF_FAILED(valueOf(item).writeTo(scratch, sink, sinkData));
  }
  return endPiece(scratch.append(kClosing), scratch, sink, sinkData);
}

struct StringOutput {
  static int32_t receive(String& piece, void* self) {
    const auto& output = *static_cast<const StringOutput*>(self);
    if (!output.text.append(piece.c_str(), piece.length())) {
      return QEV_JSON_ERROR_NOMEM;
    }
    piece.resize(0);
    return output.progress ? output.progress(output.text, output.userData) : 0;
  }

  String& text;
  SinkFunction progress;
  void* userData;
};

struct FunctionOutput {
  static int32_t receive(String& piece, void* self) {
    const auto& output = *static_cast<const FunctionOutput*>(self);
    if (!output.function) {
      return QEV_JSON_ERROR_INVALID_ARGUMENT;
    }
    const int32_t result = output.function(piece, output.userData);
    piece.resize(0);
    return result;
  }

  SinkFunction function;
  void* userData;
};

template <typename Output>
int32_t serializeTo(const Value& root, Output output) {
  if (!library.initialized) {
    return QEV_JSON_ERROR_NOT_INITIALIZED;
  }
  String scratch;
  return root.writeTo(scratch, &Output::receive, &output);
}

}  // namespace

bool writeEscapedString(String& buffer, const String& string) {
  // Appending to the buffer would move the bytes that are being read.
  if (&buffer == &string) {
    String copy;
    return copy.assign(string) && writeEscapedString(buffer, copy);
  }
  if (!buffer.append('"')) {
    return false;
  }
  const std::string_view bytes = string.view();
  size_t written = 0;
  for (size_t index = 0; index < bytes.size(); ++index) {
    if (needsEscape(bytes[index])) {
      if (!buffer.append(bytes.data() + written, index - written) ||
          !writeEscape(buffer, bytes[index])) {
        return false;
      }
      written = index + 1;
    }
  }
  return buffer.append(bytes.data() + written, bytes.size() - written) && buffer.append('"');
}

bool writeSpecialFloat(double number, String& buffer) {
  if (!isSpecialFloat(number)) {
    return false;
  }
  const SpecialFloatMode mode = library.specialFloatMode;
  ShortText text;
  appendBytes(buffer,
              formatted(text, mode == SpecialFloatMode::kString ? "\"%s\"" : "%s",
                        mode == SpecialFloatMode::kNull ? "null" : specialFloatName(number)));
  return true;
}

bool Value::toText(String& buffer) const {
  ShortText text;
  switch (type_) {
    case ValueType::kBoolean:
      return buffer.append(payload_.boolean ? "true" : "false");
    case ValueType::kInteger:
      return appendBytes(buffer, formatted(text, "%ld", payload_.integer));
    case ValueType::kUInteger:
      return appendBytes(buffer, formatted(text, "%lu", payload_.uinteger));
    case ValueType::kReal:
      return writeReal(buffer, payload_.real);
    case ValueType::kString:
      // NOLINTNEXTLINE(clang-analyzer-core.CallAndMessage): a string value always has its string.
      return appendBytes(buffer, payload_.string->view());
    case ValueType::kArray:
      return buffer.append("array");
    case ValueType::kObject:
      return buffer.append("object");
    default:
      return buffer.append("null");
  }
}

int32_t Value::writeTo(String& scratch, SinkFunction sink, void* sinkData) const {
  switch (type_) {
    case ValueType::kArray:
      return writeContainer<'[', ']'>(*payload_.array, scratch, sink, sinkData);
    case ValueType::kObject:
      return writeContainer<'{', '}'>(*payload_.object, scratch, sink, sinkData);
    default:
      return writeScalar(*this, scratch, sink, sinkData);
  }
}

int32_t Value::serialize(String& out, SinkFunction progress, void* userData) const {
  return serializeTo(*this, StringOutput{out, progress, userData});
}

int32_t Value::serialize(SinkFunction output, void* userData) const {
  return serializeTo(*this, FunctionOutput{output, userData});
}

}  // namespace qev::Json
