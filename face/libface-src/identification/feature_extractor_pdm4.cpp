/*
 * Makes a feature by running a sequence of pixel tests over the normalised face, and compares two
 * features by distance. Preparing a model walks its blob, links the score curve and rejects sizes
 * that do not fit. Extraction collects 32-bit outputs in work memory and reduces each to a signed
 * byte; comparison scales byte differences back up before it measures them. A model must be set
 * before compare(), which reads it without a test.
 */
#include "identification/feature_extractor_pdm4.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "frame/model_blob.h"
#include "image/feature_image.h"
#include "qev/face/identification.h"

namespace qev::face {
namespace {

// One step of a feature's byte is 2^13 of the sequence's output.
constexpr int kQuantumShift = 13;

bool walkPDM4(BlobCursor& cursor) {
  PDM4Payload* model = PDM4Payload::walk(cursor);
  // The curve lies behind the sequence's tables, so it is walked second. It is left out of the
  // payload's own walk because a sub-model without a curve shares that.
  const ScoreCurve* curve = model ? ScoreCurve::walk(cursor) : nullptr;
  if (curve == nullptr) {
    return false;
  }
  cursor.link(model->curve, curve);
  return model->header.format().isUsable() && model->header.featureLength <= kFeatureStridePDM4;
}

constexpr ModelFormat kFormats[] = {{"FEAT", "PDM4", walkPDM4}};

uint64_t featureImageSize(const PDM4Payload& model) {
  const uint64_t size = kFeaturePlaneCount * model.header.format().pixels();
  // Without feature planes the size is 0, so the arena block for them is empty.
  return model.sequence.featurePlanes != 0 ? roundUp(size, kImageGranule) : 0;
}

uint64_t outputsSize(const PDM4Payload& model) {
  return sizeof(StoredI32) * model.header.featureLength;
}

int8_t quantise(int32_t output) {
  // The shift rounds down, so 8191 gives 0 and -1 gives -1. An output of 2000000 would give 244
  // and is held at 127.
  return static_cast<int8_t>(std::clamp(output >> kQuantumShift, INT8_MIN, INT8_MAX));
}

}  // namespace

PDM4Payload* PDM4Payload::walk(BlobCursor& cursor) {
  PDM4Payload* model = cursor.take<PDM4Payload>();
  if (model == nullptr) {
    return nullptr;
  }
  const FeatureHeader& header = model->header;
  const uint64_t bytes =
      windowBytes(header.outWidth, header.outHeight, model->sequence.featurePlanes != 0);
  const std::optional<int64_t> outputs = walkSequence(cursor, model->sequence, bytes);
  // Fewer outputs than the feature has bytes are fine, as the rest end up 0. More would run past
  // the buffer, which is sized by the feature length.
  return outputs && *outputs <= header.featureLength ? model : nullptr;
}

int32_t prepareFeatureModelPDM4(const void* blob, const PDM4Payload** out) {
  return prepareModel(blob, kFormats, out);
}

uint64_t FeatureExtractorPDM4::sequenceWorkSize(const PDM4Payload& model) {
  return featureImageSize(model) + outputsSize(model);
}

uint64_t FeatureExtractorPDM4::workSizeFor(int32_t width, int32_t height,
                                           const PDM4Payload& model) {
  return faceWorkSize(width, height, model.header.format()) + sequenceWorkSize(model);
}

// Keeps pointers into the model, which must therefore outlive its use here. The base class
// normalises faces to the format copied from it.
void FeatureExtractorPDM4::setModel(const PDM4Payload& model) {
  model_ = &model;
  format_ = model.header.format();
  sequence_.setModel(&model.sequence);
}

uint64_t FeatureExtractorPDM4::getWorkSize(int32_t width, int32_t height) const {
  return model_ != nullptr ? workSizeFor(width, height, *model_) : 0;
}

int32_t FeatureExtractorPDM4::featureLength() const {
  return model_ != nullptr ? model_->header.featureLength.get() : 0;
}

EngineResult FeatureExtractorPDM4::computeFeature(PreparedFace& face, int8_t* feature) {
  // Also catches a model that is not set, so it must come before the first use of model_.
  if (const EngineResult result = checkPose(model_, face); result != EngineResult::kOk) {
    return result;
  }
  const ArenaBlock featureImage(arena_, featureImageSize(*model_));
  const ArenaBlock outputBlock(arena_, outputsSize(*model_));
  if (!sequence_.hasFeaturePlanes()) {
    face.forgetFeatureImage();  // the outputs now lie where an earlier sub-model built it
  }
  // Set in both cases, not only when true, because an earlier sub-model may have left the same
  // face mirrored. It must precede the window, which is what the nodes sample.
  face.setMirrored(face.angles().yaw < 0 && model_->mirrorNegativeYaw != 0);

  const std::span sequenceOutputs(reinterpret_cast<StoredI32*>(outputBlock.data()),
                                  model_->header.featureLength);
  std::ranges::fill(outputBlock.bytes(), 0);  // the nodes may yield fewer
  sequence_.evaluate(face.window(sequence_.hasFeaturePlanes(), featureImage),
                     sequenceOutputs.data());
  std::ranges::transform(sequenceOutputs, feature, quantise);
  return EngineResult::kOk;
}

float FeatureExtractorPDM4::compare(const int8_t* a, const int8_t* b) const {
  float squaredDistance = 0;
  for (int32_t i = 0; i < model_->header.featureLength; ++i) {
    // Brings the difference back to the scale of the outputs: 3 steps become 24576. Even the
    // largest, 255, stays far within 32 bits.
    const float difference = sequence_.normalise((a[i] - b[i]) * (1 << kQuantumShift));
    squaredDistance += difference * difference;
  }
  const auto reference = static_cast<float>(sequence_.distanceReference());
  // Subtracting the distance turns it round, so that closer features give the curve a larger
  // argument.
  return model_->curve->map(reference - std::sqrt(squaredDistance));
}

}  // namespace qev::face
