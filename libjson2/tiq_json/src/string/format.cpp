#include "qev/json/format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <string_view>

#include "ascii.h"

namespace qev::Json {
namespace {

constexpr int64_t kNoPrecision = -1;
constexpr int64_t kMaxCount = std::numeric_limits<int32_t>::max();
constexpr int64_t kDefaultDecimals = 6;
constexpr int64_t kMaxComputedDecimals = 12;
constexpr float kFixedPointLimit = 2147483648.0f;
constexpr uint64_t kClampedIntegerPart = 2147483647;

struct Notation {
  std::string_view digits;  // as many as the base
  std::string_view prefix;  // of the alternate form
};
constexpr Notation kOctal{"01234567", ""};
constexpr Notation kDecimal{"0123456789", ""};
constexpr Notation kLowerHex{"0123456789abcdef", "0x"};
constexpr Notation kUpperHex{"0123456789ABCDEF", "0X"};

// What stands between a percent sign and its conversion letter.
struct Directive {
  bool isWide() const { return isLong || isLongLong; }

  bool leftJustify = false;
  bool zeroPad = false;
  bool alternate = false;
  bool isShort = false;
  bool isLong = false;
  bool isLongLong = false;
  std::string_view positiveSign;
  int64_t width = 0;
  int64_t precision = kNoPrecision;
};

// The parts of one converted argument, in the order in which they are printed.
struct Field {
  int64_t length() const {
    return std::ssize(sign) + std::ssize(prefix) + leadingZeros + std::ssize(body) + trailingZeros;
  }

  std::string_view sign{};
  std::string_view prefix{};
  int64_t leadingZeros = 0;
  std::string_view body{};
  int64_t trailingZeros = 0;
};

// A number's text, which grows outwards from the decimal point.
class Digits {
 public:
  void prepend(char character) { text_[--begin_] = character; }
  void append(char character) { text_[end_++] = character; }
  void prependInteger(uint64_t value, const Notation& notation) {
    do {
      prepend(notation.digits[value % notation.digits.size()]);
      value /= notation.digits.size();
    } while (value != 0);
  }

  std::string_view view() const { return {text_.data() + begin_, end_ - begin_}; }

 private:
  static constexpr size_t kPoint = 23;  // a zero and the 22 octal digits of 64 bits

  std::array<char, kPoint + 1 + kMaxComputedDecimals> text_;
  size_t begin_ = kPoint;
  size_t end_ = kPoint;
};

class Formatter {
 public:
  Formatter(FormatSink sink, void* context, const char* format, va_list arguments)
      : sink_(sink), context_(context), format_(format) {
    va_copy(arguments_, arguments);
  }
  Formatter(const Formatter&) = delete;
  Formatter& operator=(const Formatter&) = delete;
  ~Formatter() { va_end(arguments_); }

  int32_t run() {
    sink_(context_, kFormatBegin);
    while (*format_ != '\0') {
      if (const char character = *format_++; character != '%') {
        put(character);
      } else if (const Directive directive = readDirective(); *format_ != '\0') {
        convert(*format_++, directive);
      }
    }
    sink_(context_, kFormatEnd);
    return static_cast<int32_t>(std::min(count_, kMaxCount));
  }

 private:
  Directive readDirective() {
    Directive directive;
    while (true) {
      if (*format_ == '.') {
        ++format_;
        directive.precision = std::max(readCount(), kNoPrecision);
      } else if (*format_ == '*' || (isDigit(*format_) && *format_ != '0')) {
        const int64_t width = readCount();
        directive.leftJustify |= width < 0;
        directive.width = std::abs(width);
      } else if (applyFlag(*format_, directive)) {
        ++format_;
      } else {
        return directive;
      }
    }
  }

  int64_t readCount() {
    if (*format_ == '*') {
      ++format_;
      return va_arg(arguments_, int);
    }
    int64_t count = 0;
    for (; isDigit(*format_); ++format_) {
      count = std::min(count * 10 + (*format_ - '0'), kMaxCount);
    }
    return count;
  }

  // False when `flag` is neither a flag nor a length modifier.
  static bool applyFlag(char flag, Directive& directive) {
    switch (flag) {
      case '-':
        directive.leftJustify = true;
        return true;
      case '0':
        directive.zeroPad = true;
        return true;
      case '#':
        directive.alternate = true;
        return true;
      case '+':
        directive.positiveSign = "+";
        return true;
      case ' ':
        directive.positiveSign = directive.positiveSign.empty() ? " " : directive.positiveSign;
        return true;
      case 'h':
        directive.isShort = true;
        return true;
      case 'l':
        directive.isLongLong |= directive.isLong;
        directive.isLong = true;
        return true;
      case 'L':
        directive.isLongLong = true;
        return true;
      case 'z':
        directive.isLong = true;
        return true;
      default:
        return false;
    }
  }

  void convert(char letter, Directive directive) {
    directive.isLong |= letter == 'D' || letter == 'U' || letter == 'O';
    switch (letter) {
      case 'd':
      case 'i':
      case 'D':
        return putSigned(directive);
      case 'u':
      case 'U':
        return putUnsigned(kDecimal, directive);
      case 'o':
      case 'O':
        return putUnsigned(kOctal, directive);
      case 'x':
        return putUnsigned(kLowerHex, directive);
      case 'X':
        return putUnsigned(kUpperHex, directive);
      case 'p':
        return putPointer(directive);
      case 'c':
        return putCharacter(directive);
      case 's':
        return putString(directive);
      case 'n':
        return storeCount(directive);
      case 'e':
      case 'f':
      case 'g':
        return putFixedPoint(directive);
      default:
        return put(letter);
    }
  }

  void putSigned(const Directive& directive) {
    const int64_t value =
        directive.isWide() ? va_arg(arguments_, int64_t) : va_arg(arguments_, int32_t);
    const auto bits = static_cast<uint64_t>(value);
    putInteger(value < 0 ? "-" : directive.positiveSign, value < 0 ? -bits : bits, kDecimal,
               directive);
  }

  void putUnsigned(const Notation& notation, const Directive& directive) {
    putInteger("", directive.isWide() ? va_arg(arguments_, uint64_t) : va_arg(arguments_, uint32_t),
               notation, directive);
  }

  void putPointer(Directive directive) {
    directive.alternate = false;
    putInteger("", reinterpret_cast<uintptr_t>(va_arg(arguments_, void*)), kLowerHex, directive);
  }

  void putInteger(std::string_view sign, uint64_t magnitude, const Notation& notation,
                  Directive directive) {
    Digits digits;
    if (magnitude != 0 || directive.precision != 0) {
      digits.prependInteger(magnitude, notation);
    }
    if (directive.alternate && &notation == &kOctal && !digits.view().starts_with('0')) {
      digits.prepend('0');
    }
    Field field{.sign = sign, .body = digits.view()};
    if (directive.alternate && magnitude != 0) {
      field.prefix = notation.prefix;
    }
    if (directive.precision != kNoPrecision) {
      field.leadingZeros = std::max<int64_t>(directive.precision - field.length(), 0);
      directive.zeroPad = false;
    }
    putField(field, directive);
  }

  void putCharacter(const Directive& directive) {
    const auto character = static_cast<char>(va_arg(arguments_, int));
    putField({.body = {&character, 1}}, directive);
  }

  // With a precision, the text need not be terminated.
  void putString(const Directive& directive) {
    const char* argument = va_arg(arguments_, const char*);
    const char* text = argument ? argument : "(null)";
    int64_t length = 0;
    while (length != directive.precision && text[length] != '\0') {
      ++length;
    }
    putField({.body = {text, text + length}}, directive);
  }

  void storeCount(const Directive& directive) {
    if (directive.isLong && !directive.isLongLong) {
      *va_arg(arguments_, int64_t*) = count_;
    } else if (directive.isShort) {
      *va_arg(arguments_, int16_t*) = static_cast<int16_t>(count_);
    } else {
      *va_arg(arguments_, int32_t*) = static_cast<int32_t>(count_);
    }
  }

  void putFixedPoint(const Directive& directive) {
    const auto value = static_cast<float>(va_arg(arguments_, double));
    const float magnitude = value < 0 ? -value : value;
    const bool fits = magnitude <= kFixedPointLimit;
    const uint64_t integerPart = fits ? static_cast<uint64_t>(magnitude) : kClampedIntegerPart;
    const int64_t decimals =
        directive.precision == kNoPrecision ? kDefaultDecimals : directive.precision;
    const int64_t computedDecimals = std::min(decimals, kMaxComputedDecimals);

    Digits digits;
    digits.prependInteger(integerPart, kDecimal);
    if (decimals > 0 || directive.alternate) {
      digits.append('.');
    }
    // The digits already printed stay in `scaled`, which is why it can outgrow 32 bits.
    float scaled = fits ? magnitude - static_cast<float>(integerPart) : 0.0f;
    for (int64_t index = 0; index < computedDecimals; ++index) {
      scaled *= 10.0f;
      const uint32_t whole = scaled < kFixedPointLimit ? static_cast<uint32_t>(scaled) : 0;
      digits.append(kDecimal.digits[whole % 10]);
    }
    putField({.sign = value < 0 ? "-" : directive.positiveSign,
              .body = digits.view(),
              .trailingZeros = decimals - computedDecimals},
             directive);
  }

  void putField(Field field, const Directive& directive) {
    const int64_t padding = std::max<int64_t>(directive.width - field.length(), 0);
    if (!directive.leftJustify) {
      if (directive.zeroPad) {
        field.leadingZeros += padding;
      } else {
        repeat(' ', padding);
      }
    }
    put(field.sign);
    put(field.prefix);
    repeat('0', field.leadingZeros);
    put(field.body);
    repeat('0', field.trailingZeros);
    if (directive.leftJustify) {
      repeat(' ', padding);
    }
  }

  void put(char character) {
    sink_(context_, static_cast<unsigned char>(character));
    ++count_;
  }

  void put(std::string_view text) {
    for (const char character : text) {
      put(character);
    }
  }

  void repeat(char character, int64_t times) {
    for (; times > 0; --times) {
      put(character);
    }
  }

  FormatSink sink_;
  void* context_;
  const char* format_;
  va_list arguments_;
  int64_t count_ = 0;
};

}  // namespace

int32_t vformat(FormatSink sink, void* context, const char* format, va_list arguments) {
  return format ? Formatter(sink, context, format, arguments).run() : 0;
}

}  // namespace qev::Json
