// The "SHPM" model: a mean shape to start from, and for each resolution the shapes that a face can
// take and how it looks around each point.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/blob_cursor.h"
#include "frame/geometry.h"
#include "frame/unaligned.h"

namespace qev::face {

// A model may use higher ids too. Such a point is in no group and is never searched for.
inline constexpr uint32_t kLandmarkIdCount = 67;
inline constexpr uint32_t kNoseBaseId = 52;
inline constexpr uint32_t kUpperLipIds[] = {59, 60, 61};
inline constexpr uint32_t kLowerLipIds[] = {63, 64, 65};

inline constexpr int32_t kShapeLevelCount = 2;  // level 1 has half the resolution of level 0
inline constexpr int32_t kMaxProfileLength = 5;
inline constexpr int32_t kMaxSearchLength = 11;
inline constexpr int32_t kMinModeCount = 15;

// Row after row. In a model the values follow it.
struct ShapeMatrix {
  StoredI32 rows;
  StoredI32 cols;
  Link<StoredF32> data;

  // The floats that are stored for `count` values: padded, always by at least one.
  static constexpr int64_t paddedCount(int64_t count) { return 4 * (count / 4 + 1); }

  int64_t size() const { return int64_t{rows} * cols; }
  float operator[](int64_t index) const { return data.get()[index]; }

  // For rows of the form x0, y0, x1, y1, ...
  Point point(int32_t row, int32_t index) const {
    const int64_t first = int64_t{row} * cols + 2 * int64_t{index};
    return {(*this)[first], (*this)[first + 1]};
  }
};
static_assert(sizeof(ShapeMatrix) == 16);

// One resolution level. Its five matrices follow it.
struct ShapeModel {
  uint8_t reserved[8];
  Link<ShapeMatrix> mean;
  Link<ShapeMatrix> modes;  // one a row
  Link<ShapeMatrix> modeVariances;
  StoredI32 profilePoints;
  StoredI32 profileLength;
  uint8_t innerOffset[kLandmarkIdCount];  // samples of the profile that come before the point
  uint8_t searchLength[kLandmarkIdCount];
  uint8_t normalize[kLandmarkIdCount];  // the whole search at once, rather than each window
  uint8_t crossSearch[kLandmarkIdCount];
  uint8_t padding[4];
  Link<ShapeMatrix> profiles;  // `profileLength` values for each point
  Link<ShapeMatrix> crossProfiles;

  // The model tools' number for a level that is searched by profiles.
  static constexpr int32_t getType() { return 2; }

  int32_t modeCount() const { return modes->rows; }

  // This level's share of the work size.
  int64_t getWorkSize() const;
};
static_assert(sizeof(ShapeModel) == 328 && offsetof(ShapeModel, profiles) == 312);

// Point indices along a contour. An end point names itself as one of the two.
struct Neighbours {
  int32_t previous;
  int32_t next;
};

struct MeanShape {
  Link<Unaligned<Point>> points;  // the origin is the centre of the face
  Link<Unaligned<Neighbours>> neighbours;
  Link<Unaligned<uint32_t>> landmarkIds;
  StoredI32 pointOfId[kLandmarkIdCount];
  StoredI32 pointCount;
};

// The payload. It is followed by the level table, the levels, and the mean shape's three arrays.
struct ShapeModelSet {
  Link<Link<ShapeModel>> levels;
  StoredI32 levelCount;
  uint8_t reserved0[4];
  MeanShape mean;
  StoredF32 referenceSize;  // the side of the face box, in the units of `mean`
  uint8_t reserved1[4];

  const ShapeModel& level(int32_t index) const { return *levels.get()[index].get(); }
};
static_assert(sizeof(ShapeModelSet) == 320 && offsetof(ShapeModelSet, referenceSize) == 312);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareShapeModel(const void* blob, const ShapeModelSet** out);

}  // namespace qev::face
