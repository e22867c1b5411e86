#include "identification/feature_extractor_svm3.h"

#include <algorithm>
#include <cmath>

namespace qev::face {
namespace {

uint64_t longestSubFeature(const SVM3Payload& model) {
  int32_t longest = 0;
  for (const PDM4Payload* subModel : model.subModelTable()) {
    longest = std::max<int32_t>(longest, subModel->header.featureLength);
  }
  return longest;
}

float distanceOf(const int8_t* a, const int8_t* b, int32_t length) {
  int32_t squares = 0;
  for (int32_t i = 0; i < length; ++i) {
    squares += (a[i] - b[i]) * (a[i] - b[i]);
  }
  return std::sqrt(static_cast<float>(squares));
}

// Not clamped to the range.
float inputOf(const ScoringRecord& svm, int32_t group, float distance) {
  const float lower = svm.lowerBounds[group];
  return svm.rangeMin +
         (svm.rangeMax - svm.rangeMin) * (distance - lower) / (svm.upperBounds[group] - lower);
}

}  // namespace

// The face is aligned as the first sub-model says, whatever the others do.
uint64_t FeatureExtractorSVM3::workSizeFor(int32_t width, int32_t height,
                                           const SVM3Payload& model) {
  uint64_t largestSequence = 0;
  for (const PDM4Payload* subModel : model.subModelTable()) {
    largestSequence = std::max(largestSequence, sequenceWorkSize(*subModel));
  }
  return faceWorkSize(width, height, model.subModels[0]->header.format()) + largestSequence +
         longestSubFeature(model);
}

void FeatureExtractorSVM3::setModel(const SVM3Payload& model) {
  svmModel_ = &model;
  FeatureExtractorPDM4::setModel(*model.subModels[0]);
}

uint64_t FeatureExtractorSVM3::getWorkSize(int32_t width, int32_t height) const {
  return svmModel_ != nullptr ? workSizeFor(width, height, *svmModel_) : 0;
}

int32_t FeatureExtractorSVM3::featureLength() const {
  return svmModel_ != nullptr ? svmModel_->featureLength.get() : 0;
}

EngineResult FeatureExtractorSVM3::extractWithAttributes(const LocatedFace& face,
                                                         const AttributeValueList& attributes,
                                                         int8_t* feature) {
  attributeList_ = &attributes;
  return extract(face, feature);
}

EngineResult FeatureExtractorSVM3::extractFromPoints(const ConstPlane& image, const FaceInfo& face,
                                                     const MainPoints& points,
                                                     const AttributeValueList& attributes,
                                                     int8_t* feature) {
  return extractWithAttributes(LocatedFace::fromRelative(image, face, points), attributes, feature);
}

EngineResult FeatureExtractorSVM3::extractFromParts(const ConstPlane& image, const FaceInfo& face,
                                                    const PartResultList& parts,
                                                    const AttributeValueList& attributes,
                                                    int8_t* feature) {
  const std::optional<MainPoints> points = findMainPoints(parts);
  return points ? extractFromPoints(image, face, *points, attributes, feature)
                : EngineResult::kMissingPart;
}

EngineResult FeatureExtractorSVM3::extract(const LocatedFace& face, int8_t* feature) {
  if (attributeList_ == nullptr) {
    return EngineResult::kNoWork;
  }
  const EngineResult result = FeatureExtractorPDM4::extract(face, feature);
  attributeList_ = nullptr;
  return result;
}

EngineResult FeatureExtractorSVM3::computeFeature(PreparedFace& face, int8_t* feature) {
  if (svmModel_ == nullptr) {
    return EngineResult::kNoModel;
  }
  if (const EngineResult result = writeAttributes(feature); result != EngineResult::kOk) {
    return result;
  }
  const EngineResult result = writeSelections(face, feature);
  setModel(*svmModel_);  // the next face is aligned for the first sub-model again
  return result;
}

EngineResult FeatureExtractorSVM3::writeAttributes(int8_t* feature) const {
  const auto ids = svmModel_->attributeIds->values();
  int8_t* out = feature + featureLength() - ids.size();
  for (const uint32_t id : ids) {
    const auto found = std::ranges::find(*attributeList_, id, &AttributeValue::id);
    if (found == attributeList_->end()) {
      return EngineResult::kNoWork;
    }
    *out++ = static_cast<int8_t>(truncateToInt(found->value + 0.5f));
  }
  return EngineResult::kOk;
}

EngineResult FeatureExtractorSVM3::writeSelections(PreparedFace& face, int8_t* feature) {
  const ArenaBlock block(arena_, longestSubFeature(*svmModel_));
  auto* subFeature = reinterpret_cast<int8_t*>(block.data());
  for (int32_t index = 0; index < svmModel_->subModelCount; ++index) {
    FeatureExtractorPDM4::setModel(*svmModel_->subModels[index]);
    if (const EngineResult result = FeatureExtractorPDM4::computeFeature(face, subFeature);
        result != EngineResult::kOk) {
      return result;
    }
    for (const uint16_t selected : svmModel_->selections[index].values()) {
      *feature++ = subFeature[selected];
    }
  }
  return EngineResult::kOk;
}

float FeatureExtractorSVM3::compare(const int8_t* a, const int8_t* b) const {
  const ScoringRecord& svm = *svmModel_->svm;
  float activation = 0;
  int32_t group = 0;
  for (const uint8_t length : svmModel_->groups->values()) {
    activation += svm.weights[group] * inputOf(svm, group, distanceOf(a, b, length));
    a += length;
    b += length;
    ++group;
  }
  if (svm.biasInput != 0) {
    activation += static_cast<float>(svm.biasInput.get()) * svm.weights[group];
  }
  return svmModel_->curve->map(1 / (1 + std::exp(-activation)));
}

}  // namespace qev::face
