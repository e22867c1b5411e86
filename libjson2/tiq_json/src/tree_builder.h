// The grammar of JSON, over any reader of readers.h.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "allocation.h"
#include "escapes.h"
#include "internals.h"
#include "list.h"
#include "qev/json/parser.h"
#include "string/ascii.h"
#include "tree.h"
#include "unicode.h"

namespace qev::Json {

// Keeps the open arrays and objects in a table instead of recursing, so the stack that a parse
// needs does not depend on the text. Runs inside a parse scope, which catches every allocation
// failure; the checks here only stop early.
template <typename Reader>
class TreeBuilder {
 public:
  explicit TreeBuilder(Reader reader) : reader_(reader) {}

  // Good for one call, since neither the depth nor the rejection is reset. Stops right after the
  // root value and leaves the text behind it to the caller. After a failure the root keeps what
  // was read so far.
  int32_t build(Value& root) {
    if (readTree(root)) {
      return 0;
    }
    return rejection_ != 0 ? rejection_ : reader_.failure();
  }

 private:
  bool readTree(Value& root) {
    // Each pass reads one value, closes the containers that end after it, and moves on to the next
    // slot. In [1,[]] the passes start at the outer array, the 1 and the inner array; the last one
    // closes both arrays and returns.
    for (Value* slot = &root; slot; slot = addItem(innermost())) {
      // A repeated key yields the slot of the earlier member, so the old value goes and the last
      // one wins. The word null also relies on this, because readWord() stores nothing for it.
      slot->clear();
      if (hasAllocationFailed() || !beginValue(*slot)) {
        return false;
      }
      // A container just opened may close at once or take its first item without a comma. After a
      // comma no closing bracket is tried, so [1,] fails in beginValue().
      bool needsComma = !isContainer(*slot);
      while (depth_ > 0 && acceptToken(innermost().getArrayPointer() ? ']' : '}')) {
        --depth_;
        needsComma = true;
      }
      if (depth_ == 0) {
        return true;
      }
      if (needsComma && !acceptToken(',')) {
        return false;
      }
    }
    return false;
  }

  // Needs an open container, that is, a depth above 0.
  Value& innermost() { return *open_[depth_ - 1]; }

  // The place of the container's next value. For an object this reads the key and the colon.
  Value* addItem(Value& container) {
    if (const Array* array = container.getArrayPointer()) {
      ListNode* node = Internals::body(*array).append();
      return node ? &node->value : nullptr;
    }
    // The buffer can be shared with numbers because the tree copies the key into its own node.
    scratch_.resize(0);
    if (!acceptToken('"') || !readStringBody(scratch_) || !acceptToken(':')) {
      return nullptr;
    }
    TreeNode* node = Internals::body(*container.getObjectPointer()).findOrInsert(scratch_);
    return node ? &node->member.value : nullptr;
  }

  // Reads a scalar whole, and only the opening of an array or object.
  bool beginValue(Value& value) {
    skipWhitespace();
    if (accept('"')) {
      return value.setType(ValueType::kString) && readStringBody(*value.getStringPointer());
    }
    if (reader_.peek() == '-' || isDigit(reader_.peek())) {
      return readNumber(value);
    }
    if (accept('{')) {
      return open(value, ValueType::kObject);
    }
    if (accept('[')) {
      return open(value, ValueType::kArray);
    }
    return readWord(value);
  }

  bool open(Value& value, ValueType type) {
    // The depth is checked first, so a container beyond the limit is refused before anything is
    // allocated for it.
    if (depth_ == open_.size() || !value.setType(type)) {
      return false;
    }
    // The pointer stays good while the value is open: items are added to the innermost container
    // alone, so the one that holds this value does not change meanwhile.
    open_[depth_++] = &value;
    return true;
  }

  bool readWord(Value& value) {
    if (const bool isTrue = reader_.peek() == 't'; isTrue || reader_.peek() == 'f') {
      if (!accept(isTrue ? "true" : "false")) {
        return false;
      }
      value.set(isTrue);
      return true;
    }
    // null and nan share their first letter, and accept() cannot give a letter back, so the n is
    // taken once and the second letter decides.
    if (!accept('n')) {
      return library.parameterMode && accept("inf") && storeReal(value, kInfinity);
    }
    if (library.parameterMode && accept('a')) {
      return accept('n') && storeReal(value, std::numeric_limits<double>::quiet_NaN());
    }
    return accept("ull");
  }

  bool readNumber(Value& value) {
    const auto isNumberCharacter = [](char byte) {
      return isDigit(byte) || byte == '-' || byte == '+' || byte == '.' || byte == 'e' ||
             byte == 'E';
    };
    scratch_.resize(0);
    // Gathers the run loosely; the conversions below decide what it means. 1.5, 1e3 and integers
    // beyond 64 bits fail as integers and become reals.
    if (!reader_.appendWhile(scratch_, isNumberCharacter)) {
      return false;
    }
    if (library.parameterMode && scratch_ == "-" && reader_.peek() == 'i') {
      return accept("inf") && storeReal(value, -kInfinity);
    }
    return storeInteger(value, scratch_.view()) || storeReal(value, stringToReal(scratch_.c_str()));
  }

  // False when the run is not an integer that fits 64 bits. A lone minus sign is 0.
  static bool storeInteger(Value& value, std::string_view run) {
    const bool negative = run.starts_with('-');
    run.remove_prefix(negative ? 1 : 0);
    uint64_t magnitude = 0;
    const auto [stop, error] = std::from_chars(run.data(), run.data() + run.size(), magnitude);
    // An empty run, left by a lone minus sign, makes from_chars report invalid_argument with the
    // stop at the end. Only the range error is tested, so it passes with magnitude 0.
    if (stop != run.data() + run.size() || error == std::errc::result_out_of_range) {
      return false;
    }
    if (!negative) {
      value.set(magnitude);
    } else if (magnitude <= kMaxNegativeMagnitude) {
      // Negated while unsigned, so that 2^63 turns into the smallest int64_t without signed
      // overflow.
      value.set(static_cast<int64_t>(-magnitude));
    } else {
      return false;
    }
    return true;
  }

  // The value may end up as something other than a real, as setReal() applies the rules for
  // special floats. Only a rejection by the callback counts as failure here.
  bool storeReal(Value& value, double number) {
    value.setReal(number, &rejection_);
    return rejection_ == 0;
  }

  // Reads on from the opening quote to just after the closing one.
  bool readStringBody(String& out) {
    // Appends to `out`, so the caller passes it empty. A raw control character ends the run and is
    // neither a quote nor a backslash, so the string is refused.
    const auto isPlain = [](char byte) { return byte != '"' && byte != '\\' && !isControl(byte); };
    while (reader_.appendWhile(out, isPlain)) {
      if (accept('"')) {
        return true;
      }
      if (!accept('\\') || !readEscape(out)) {
        break;
      }
    }
    return false;
  }

  bool readEscape(String& out) {
    if (accept('u')) {
      const std::optional<char32_t> codePoint = readCodePoint();
      return codePoint && out.append(encodeUtf8(*codePoint).data());
    }
    const int32_t letter = reader_.peek();
    const char byte = letter < 0 ? '\0' : byteForEscapeLetter(static_cast<char>(letter));
    if (byte == '\0') {
      return false;
    }
    reader_.skip();
    return out.append(byte);
  }

  // A low surrogate may not come first, and a high one must be followed directly by an escaped low
  // one.
  std::optional<char32_t> readCodePoint() {
    const std::optional<char16_t> first = readCodeUnit();
    if (!first || isLowSurrogate(*first)) {
      return std::nullopt;
    }
    if (!isHighSurrogate(*first)) {
      return *first;
    }
    const std::optional<char16_t> second = accept("\\u") ? readCodeUnit() : std::nullopt;
    if (!second || !isLowSurrogate(*second)) {
      return std::nullopt;
    }
    return joinSurrogates(*first, *second);
  }

  // Takes exactly four digits, so the value fits 16 bits and a fifth digit is ordinary text. For
  // 00e9 the unit goes 0, 0, 14, 233.
  std::optional<char16_t> readCodeUnit() {
    constexpr int kDigitCount = 4;
    constexpr uint32_t kBase = 16;
    char16_t unit = 0;
    for (int index = 0; index < kDigitCount; ++index) {
      const uint32_t digit = digitValue(reader_.peek());
      if (digit >= kBase) {
        return std::nullopt;
      }
      reader_.skip();
      unit = static_cast<char16_t>(unit * kBase + digit);
    }
    return unit;
  }

  bool accept(char expected) {
    if (reader_.peek() != expected) {
      return false;
    }
    reader_.skip();
    return true;
  }

  // Letters matched before a mismatch stay consumed, so a caller must treat false as the end of
  // the parse and not try another word.
  bool accept(std::string_view word) {
    for (const char letter : word) {
      if (!accept(letter)) {
        return false;
      }
    }
    return true;
  }

  bool acceptToken(char expected) {
    skipWhitespace();
    return accept(expected);
  }

  void skipWhitespace() {
    const auto isWhitespace = [](int32_t byte) {
      return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
    };
    while (isWhitespace(reader_.peek())) {
      reader_.skip();
    }
  }

  static constexpr double kInfinity = std::numeric_limits<double>::infinity();
  static constexpr uint64_t kMaxNegativeMagnitude = uint64_t{1} << 63;

  Reader reader_;
  String scratch_;  // the key or number being read
  int32_t rejection_ = 0;
  // Only the entries of open_ below this index are in use; the others are uninitialised or left
  // over from closed containers.
  size_t depth_ = 0;
  std::array<Value*, Parser::kMaxDepth> open_;
};

}  // namespace qev::Json
