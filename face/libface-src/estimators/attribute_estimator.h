#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "estimators/attribute_value.h"
#include "estimators/estimator.h"
#include "frame/pose_range.h"
#include "parts/part_result.h"

namespace qev::face {

// The classifier of one attribute, for one range of poses.
struct AttributeRecord {
  Unaligned<uint32_t> attributeId;
  StoredI32 faceWidth;
  StoredI32 faceHeight;
  Unaligned<AlignType> alignType;
  PoseRange poses;
  StoredI32 mirror;  // not 0: it looks at the mirrored face
  uint8_t reserved[4];
  Link<StoredClassifier> classifier;  // only its root is evaluated
  Link<ScoreCurve> curve;

  FaceImageFormat format() const { return {faceWidth, faceHeight, alignType}; }
};
static_assert(sizeof(AttributeRecord) == 56 && offsetof(AttributeRecord, classifier) == 40);

// The payload of an "ATTR" model.
struct AttributeModel {
  StoredI32 attributeCount;
  uint8_t reserved[4];
  Link<AttributeRecord> attributes;

  std::span<const AttributeRecord> records() const { return tableOf(attributes, attributeCount); }
};
static_assert(sizeof(AttributeModel) == 16);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareAttributeModel(const void* blob, const AttributeModel** out);

class AttributeEstimator : public Estimator<AttributeModel> {
 public:
  // Appends a value for each record that covers the pose. kOutOfRange if none does, kInvalidModel
  // if one that does has an unknown align type.
  EngineResult estimate(const LocatedFace& face, AttributeValueList& results);

  // The same from detected parts; kMissingPart without all four main ones.
  EngineResult estimate(const ConstPlane& image, const FaceInfo& face, const PartResultList& parts,
                        AttributeValueList& results);
};

}  // namespace qev::face
