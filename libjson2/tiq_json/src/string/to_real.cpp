// The order of the operations here decides the last bits of every real that is parsed. Keep it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "ascii.h"
#include "qev/json/parser.h"

namespace qev::Json {
namespace {

constexpr double kTen = 10.0;
constexpr int64_t kMaxExponent = std::numeric_limits<int32_t>::max();

// False when there is no digit on either side of the point.
bool readMantissa(const char*& text, double& mantissa) {
  bool hasDigits = isDigit(*text);
  for (; isDigit(*text); ++text) {
    mantissa = mantissa * kTen + (*text - '0');
  }
  if (*text == '.') {
    ++text;
    hasDigits |= isDigit(*text);
    for (double divisor = kTen; isDigit(*text); ++text, divisor *= kTen) {
      mantissa += (*text - '0') / divisor;
    }
  }
  return hasDigits;
}

// False when a marker is not followed by digits.
bool applyExponent(const char* text, double& number) {
  if (*text != 'e' && *text != 'E' && *text != 'd' && *text != 'D') {
    return true;
  }
  ++text;
  const bool negative = *text == '-';
  if (negative || *text == '+') {
    ++text;
  }
  if (!isDigit(*text)) {
    return false;
  }
  int64_t steps = 0;
  for (; isDigit(*text); ++text) {
    steps = std::min(steps * 10 + (*text - '0'), kMaxExponent);
  }
  for (; steps > 0 && number != 0.0 && !std::isinf(number); --steps) {
    number = negative ? number / kTen : number * kTen;
  }
  return true;
}

}  // namespace

double stringToReal(const char* text) {
  if (!text) {
    return 0.0;
  }
  skipBlanks(text);
  const bool negative = skipSigns(text);
  double number = 0.0;
  if (!readMantissa(text, number) || !applyExponent(text, number)) {
    return 0.0;
  }
  return negative ? -number : number;
}

}  // namespace qev::Json
