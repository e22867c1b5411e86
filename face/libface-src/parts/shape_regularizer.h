// Replaces the parts that were found by the nearest shape that a linear model of faces allows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/engine_result.h"
#include "frame/face_info.h"
#include "frame/unaligned.h"
#include "parts/part_result.h"

namespace qev::face {

inline constexpr int32_t kMaxShapeModes = 30;

struct ShapePoseRecord {
  StoredF32 yawMin;
  StoredF32 yawMax;  // excluded
  StoredI32 modeCount;
  uint8_t reserved[4];
  uint8_t pointerFields[24];  // not used: a record's data is found by its index
};
static_assert(sizeof(ShapePoseRecord) == 40);

// Parts are in the order of their slots.
struct ShapePoseData {
  StoredF32 basis[2 * kAllPartCount * kMaxShapeModes];  // `modeCount` for each x and each y, packed
  Unaligned<Point> mean[kAllPartCount];
  StoredF32 limits[kMaxShapeModes];  // of each mode's coefficient
};
static_assert(sizeof(ShapePoseData) == 13760 && offsetof(ShapePoseData, limits) == 13640);

// The payload of an "ALLP" model of format "SHP3". Its records follow it, and then their data.
struct ShapeRegularizerModel {
  StoredI32 poseCount;
  uint8_t reserved[4];
  uint8_t pointerField[8];  // not used

  const ShapePoseRecord* poses() const {
    return reinterpret_cast<const ShapePoseRecord*>(this + 1);
  }
  const ShapePoseData* data() const {
    return reinterpret_cast<const ShapePoseData*>(poses() + poseCount);
  }
};
static_assert(sizeof(ShapeRegularizerModel) == 16);

// Checks the model on every call and never writes it. Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareShapeRegularizer(const void* blob, const ShapeRegularizerModel** out);

class ShapeRegularizer {
 public:
  void setModel(const ShapeRegularizerModel* model) { model_ = model; }

  // Leaves every part in `results`, with a score of -1. Leaves them as they were with kNoModel,
  // kInvalidModel (no record for the yaw), kMissingPart (too few were found) or kInvalidArgument
  // (they do not determine a shape).
  EngineResult regularize(const FaceInfo& face, PartResultList& results) const;

 private:
  const ShapeRegularizerModel* model_ = nullptr;
};

}  // namespace qev::face
