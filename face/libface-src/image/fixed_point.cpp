/*
 * Looks up fixed-point sines and cosines in one table, built at compile time, that covers a
 * quarter turn. Other angles are folded into that quarter, and the signs are put back afterwards.
 */
#include "image/fixed_point.h"

#include <array>
#include <cstdlib>

namespace qev::face {
namespace {

constexpr int32_t kQuarterTurn = 1608;
constexpr int32_t kHalfTurn = 2 * kQuarterTurn;
constexpr int32_t kFullTurn = 2 * kHalfTurn;

// Exact to double precision up to a quarter turn.
constexpr double taylorSine(double angle) {
  constexpr int kLastPower = 21;
  double term = angle;
  double sum = angle;
  for (int power = 3; power <= kLastPower; power += 2) {
    term *= -angle * angle / (power * (power - 1));
    sum += term;
  }
  return sum;
}

constexpr auto kSine = [] {
  std::array<int16_t, kQuarterTurn + 1> table{};
  for (int32_t angle = 0; angle <= kQuarterTurn; ++angle) {
    const auto halves = static_cast<int32_t>(2 * kFixedOne * taylorSine(double(angle) / kFixedOne));
    table[angle] = static_cast<int16_t>((halves + 1) / 2);  // rounded to the nearest
  }
  return table;
}();

}  // namespace

FixedSinCos fixedSinCos(int32_t angle) {
  angle %= kFullTurn;
  // The remainder keeps the sign of the angle, so at most one more turn brings it within a half
  // turn. 4000 becomes -2432, whose sine is -kSine[784] and whose cosine is -kSine[824].
  if (std::abs(angle) > kHalfTurn) {
    angle += angle > 0 ? -kFullTurn : kFullTurn;
  }
  const int32_t sign = angle < 0 ? -1 : 1;
  const int32_t size = std::abs(angle);
  if (size < kQuarterTurn) {
    return {sign * kSine[size], kSine[kQuarterTurn - size]};
  }
  return {sign * kSine[kHalfTurn - size], -kSine[size - kQuarterTurn]};
}

}  // namespace qev::face
