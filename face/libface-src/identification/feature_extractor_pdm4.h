// Identification by sums of pixel-difference tests, compared by their distance.
#pragma once

#include <cstddef>
#include <cstdint>

#include "classifiers/pix_dif_sequence.h"
#include "frame/score_curve.h"
#include "identification/feature_extractor.h"

namespace qev::face {

// Followed by the tables of its sequence. Also the form of an "SVM3" sub-model, which has no curve.
struct PDM4Payload {
  FeatureHeader header;
  StoredI32 mirrorNegativeYaw;  // not 0: it was trained on faces turned one way only
  uint8_t reserved[4];
  SequenceHeader sequence;
  Link<ScoreCurve> curve;

  // Takes all but the curve. Null if that does not fit, or the nodes sample beyond the face image
  // or yield more than the feature holds.
  static PDM4Payload* walk(BlobCursor& cursor);
};
static_assert(sizeof(PDM4Payload) == 80 && offsetof(PDM4Payload, sequence) == 40);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareFeatureModelPDM4(const void* blob, const PDM4Payload** out);

class FeatureExtractorPDM4 : public FeatureExtractor {
 public:
  static uint64_t workSizeFor(int32_t width, int32_t height, const PDM4Payload& model);

  void setModel(const PDM4Payload& model);
  uint64_t getWorkSize(int32_t width, int32_t height) const override;
  int32_t featureLength() const override;
  float compare(const int8_t* a, const int8_t* b) const override;

 protected:
  // What `computeFeature` takes of the work memory.
  static uint64_t sequenceWorkSize(const PDM4Payload& model);

  EngineResult computeFeature(PreparedFace& face, int8_t* feature) override;

 private:
  const PDM4Payload* model_ = nullptr;
  PixDifSequence sequence_;
};

}  // namespace qev::face
