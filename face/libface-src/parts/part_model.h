// The payload of a "PART" or "ALLP" model of format "PD33".
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "classifiers/tree_model.h"
#include "frame/pose_range.h"
#include "frame/unaligned.h"
#include "image/plane.h"

namespace qev::face {

// The detector of one part, for one range of poses.
struct PartRecord {
  Unaligned<uint32_t> partId;
  PoseRange poses;
  StoredF32 pointMinX;  // where a point is believed, in fractions of the face window
  StoredF32 pointMinY;
  StoredF32 pointRangeX;
  StoredF32 pointRangeY;
  StoredF32 anchorX;  // of the part, in fractions of a window that the cascade accepts
  StoredF32 anchorY;
  StoredI32 searchX;  // pixels of the face window
  StoredI32 searchY;
  StoredI32 searchWidth;
  StoredI32 searchHeight;
  StoredF32 firstScale;
  StoredF32 scaleFactor;
  StoredF32 lastScale;
  CalibratedTreeModel cascade;  // only its root is evaluated; "ALLP" models have no curves

  // A region may run over the side of the window, and then goes on in the next row.
  ConstPlane searchRegion(const ConstPlane& window) const;
};
static_assert(sizeof(PartRecord) == 120 && offsetof(PartRecord, cascade) == 72);

struct PartModel {
  StoredI32 windowWidth;  // of the image that the face is cut into
  StoredI32 windowHeight;
  StoredI32 partCount;
  uint8_t reserved0[4];
  Link<PartRecord> parts;
  StoredF32 offsetX;  // what the window shows, in fractions of the face box
  StoredF32 offsetY;
  StoredF32 scaleX;
  StoredF32 scaleY;
  StoredI32 poseCount;  // of the yaw ranges in which two records of one part are blended
  uint8_t reserved1[4];
  Link<StoredF32> poseCentres;
  StoredF32 poseHalfWidth;
  uint8_t reserved2[4];

  std::span<const PartRecord> records() const { return tableOf(parts, partCount); }
};
static_assert(sizeof(PartModel) == 64 && offsetof(PartModel, poseCentres) == 48);

// Takes either kind. Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t preparePartModel(const void* blob, const PartModel** out);

}  // namespace qev::face
