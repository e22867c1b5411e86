// The payload of an "AGET" model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "estimators/estimator.h"
#include "frame/pose_range.h"

namespace qev::face {

struct AgeLabel {
  uint8_t lower;
  uint8_t upper;
};

// The classifier for one range of poses. A mirrored record has no data of its own: in the file, the
// low halves of its two links are the indices of earlier records whose data it shares.
struct AgeRecord {
  Unaligned<AlignType> alignType;
  PoseRange poses;
  StoredI32 mirror;
  uint8_t reserved[8];
  Link<StoredClassifier> classifier;
  Link<AgeLabel> labels;  // one for each record of the tree

  // Needs a prepared model.
  FaceImageFormat format() const {
    return {classifier->tree.windowWidth, classifier->tree.windowHeight, alignType};
  }
};
static_assert(sizeof(AgeRecord) == 48 && offsetof(AgeRecord, classifier) == 32);

struct AgeModel {
  StoredI32 rangeCount;
  uint8_t reserved[4];
  Link<AgeRecord> ranges;

  std::span<const AgeRecord> records() const { return tableOf(ranges, rangeCount); }
};
static_assert(sizeof(AgeModel) == 16);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareAgeModel(const void* blob, const AgeModel** out);

}  // namespace qev::face
