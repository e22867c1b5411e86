#pragma once

#include <cstdint>

#include "estimators/attribute_value.h"
#include "identification/feature_extractor_pdm4.h"
#include "identification/svm3_model.h"

namespace qev::face {

// Identification by several "PDM4" models and the face's attributes together.
class FeatureExtractorSVM3 final : public FeatureExtractorPDM4 {
 public:
  static uint64_t workSizeFor(int32_t width, int32_t height, const SVM3Payload& model);

  void setModel(const SVM3Payload& model);
  uint64_t getWorkSize(int32_t width, int32_t height) const override;
  int32_t featureLength() const override;
  float compare(const int8_t* a, const int8_t* b) const override;

  // As in the base class, and kNoWork if an attribute that the model needs is not in the list.
  EngineResult extractWithAttributes(const LocatedFace& face, const AttributeValueList& attributes,
                                     int8_t* feature);
  EngineResult extractFromPoints(const ConstPlane& image, const FaceInfo& face,
                                 const MainPoints& points, const AttributeValueList& attributes,
                                 int8_t* feature);
  EngineResult extractFromParts(const ConstPlane& image, const FaceInfo& face,
                                const PartResultList& parts, const AttributeValueList& attributes,
                                int8_t* feature);

  // kNoWork, unless one of the three above has bound a list.
  EngineResult extract(const LocatedFace& face, int8_t* feature) override;

 private:
  EngineResult computeFeature(PreparedFace& face, int8_t* feature) override;
  EngineResult writeAttributes(int8_t* feature) const;
  EngineResult writeSelections(PreparedFace& face, int8_t* feature);

  const SVM3Payload* svmModel_ = nullptr;
  const AttributeValueList* attributeList_ = nullptr;
};

}  // namespace qev::face
