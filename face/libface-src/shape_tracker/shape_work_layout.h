// How the shape tracker divides its work memory. The flow and the refit use it one after the other:
//
//   flow   | shape | patches | pyramid of the current frame | pyramid of the previous frame |
//   refit  | shape | residuals | level 0 | level 1 | resize scratch | a level fit's records |
//
// The sizes are part of the interface, and so count every record. Those that 46 points bound (the
// shapes, the residuals, the profiles) are small, and are in fact kept aligned on the stack.
#pragma once

#include <cstdint>
#include <span>

#include "shape_tracker/shape_model.h"

namespace qev::face {

// Points, neighbours and ids, and a 4 x 4 system of equations.
constexpr int64_t landmarkShapeBytes(int64_t pointCount) { return 20 * pointCount + 192; }

// A shape is fitted at a width of 64, in a region at most twice as wide and six times as high.
inline constexpr int64_t kFineLevelBytes = int64_t{128} * 384;
inline constexpr int64_t kLevelImageBytes = kFineLevelBytes + kFineLevelBytes / 4 + 1;

class ShapeWorkLayout {
 public:
  struct RefitBlocks {
    uint8_t* levelImages;
    std::span<uint8_t> resizeScratch;
    uint8_t* fitRecords;  // inside `resizeScratch`, which has served by then
  };

  explicit ShapeWorkLayout(const ShapeModelSet& model);

  int64_t shapeBytes() const { return shapeBytes_; }

  // The work size for a flow or a refit that needs `scratchBytes` of its own.
  int64_t totalWith(int64_t scratchBytes) const { return reservedBytes_ + scratchBytes; }

  static int64_t refitScratch(int64_t regionPixels) { return regionPixels + kLevelImageBytes; }

  // `work` holds at least `totalWith(refitScratch(regionPixels))` bytes.
  RefitBlocks refitBlocks(std::span<uint8_t> work, int64_t regionPixels) const;

  static constexpr int64_t kRecordAlignment = 8;

 private:
  int64_t shapeBytes_;
  int64_t residualBytes_;
  int64_t reservedBytes_;
};

}  // namespace qev::face
