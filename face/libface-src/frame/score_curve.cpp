/*
 * Takes a calibration curve out of a model and interpolates linearly between its knots. One
 * routine serves both directions, with x and y exchanged for the inverse.
 */
#include "frame/score_curve.h"

namespace qev::face {
namespace {

float interpolate(int32_t count, const StoredF32* from, const StoredF32* to, float value) {
  if (count <= 0) {
    return value;
  }
  if (value <= from[0]) {
    return to[0];
  }
  for (int32_t i = 1; i < count; ++i) {
    // The knot before this one is below `value`, so the divisor is positive even where knots
    // repeat. From {0, 10} to {0, 1}, 5 gives 0.5.
    if (from[i] >= value) {
      return to[i - 1] + (value - from[i - 1]) / (from[i] - from[i - 1]) * (to[i] - to[i - 1]);
    }
  }
  return to[count - 1];
}

}  // namespace

const ScoreCurve* ScoreCurve::walk(BlobCursor& cursor) {
  ScoreCurve* curve = cursor.take<ScoreCurve>();
  if (curve == nullptr) {
    return nullptr;
  }
  const StoredF32* x = cursor.take<StoredF32>(curve->count_);
  const StoredF32* y = cursor.take<StoredF32>(curve->count_);
  if (y == nullptr) {
    return nullptr;
  }
  cursor.link(curve->x_, x);
  cursor.link(curve->y_, y);
  return curve;
}

void ScoreCurve::set(int32_t count, const StoredF32* x, const StoredF32* y) {
  count_ = count;
  x_ = x;
  y_ = y;
}

float ScoreCurve::map(float value) const { return interpolate(count_, x_, y_, value); }

// The search expects ascending knots, so this inverts `map` only where the y values ascend too.
float ScoreCurve::mapInverse(float value) const { return interpolate(count_, y_, x_, value); }

}  // namespace qev::face
