#pragma once

#include <cstdint>

#include "frame/blob_cursor.h"
#include "frame/unaligned.h"

namespace qev::face {

// A piecewise-linear calibration, flat beyond its ends; without knots it is the identity. In a
// model it is followed by its x values, ascending, and then its y values.
class ScoreCurve {
 public:
  // Takes a curve and its knots from the cursor; null if they do not fit.
  static const ScoreCurve* walk(BlobCursor& cursor);

  void set(int32_t count, const StoredF32* x, const StoredF32* y);
  float map(float value) const;
  float mapInverse(float value) const;

 private:
  StoredI32 count_ = 0;
  [[maybe_unused]] uint8_t reserved_[4] = {};
  Link<StoredF32> x_ = nullptr;
  Link<StoredF32> y_ = nullptr;
};
static_assert(sizeof(ScoreCurve) == 24);

}  // namespace qev::face
