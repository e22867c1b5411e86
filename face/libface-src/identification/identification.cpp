#include "qev/face/identification.h"

#include <array>
#include <limits>

#include "frame/analysis_call.h"
#include "identification/feature_extractor_pdm4.h"
#include "identification/feature_extractor_rf03.h"
#include "identification/feature_extractor_svm3.h"

namespace qev::face {
namespace {

template <typename Payload, typename Extractor>
struct Method {
  PrepareModel<Payload> prepare;
  size_t featureStride;
  float (*scoreScale)(const Payload& model) = [](const Payload&) { return 1.0f; };

  uint32_t workSize(int32_t width, int32_t height, int32_t stride, const void* blob) const {
    return queryWorkSize<Payload>(width, height, stride, blob, prepare, Extractor::workSizeFor);
  }

  // `run` is given an extractor that is ready, and the face.
  template <typename Run>
  int32_t extractWith(const AnalysisCall& call, bool argumentsValid, const void* blob,
                      Run run) const {
    const Payload* model = nullptr;
    RETURN_IF_FAILED(call.begin(argumentsValid, blob, prepare, &model));
    const uint64_t need = Extractor::workSizeFor(call.image.width, call.image.height, *model);
    LocatedFace face = {};
    RETURN_IF_FAILED(call.locate(need, &face));
    Extractor extractor;
    extractor.setModel(*model);
    extractor.attachWork(static_cast<int32_t>(need), call.workBytes());
    return toErrorCode(run(extractor, face));
  }

  int32_t extract(const AnalysisCall& call, const void* blob, int8_t* feature) const {
    return extractWith(call, feature != nullptr, blob,
                       [feature](Extractor& extractor, const LocatedFace& face) {
                         return extractor.extract(face, feature);
                       });
  }

  int32_t compare(const int8_t* query, const int8_t* registered, int32_t registeredCount,
                  const void* blob, float* bestScore, int32_t* bestIndex, float* scores) const {
    if (query == nullptr || registered == nullptr || registeredCount <= 0 || bestScore == nullptr ||
        bestIndex == nullptr) {
      return FACE_ERROR_INVALID_ARGUMENT;
    }
    const Payload* model = nullptr;
    RETURN_IF_FAILED(prepare(blob, &model));
    Extractor extractor;
    extractor.setModel(*model);
    float best = std::numeric_limits<float>::lowest();
    for (int32_t index = 0; index < registeredCount; ++index) {
      const float score =
          extractor.compare(query, registered + index * featureStride) * scoreScale(*model);
      if (score > best) {
        best = score;
        *bestScore = score;
        *bestIndex = index;
      }
      if (scores != nullptr) {
        scores[index] = score;
      }
    }
    return kOk;
  }
};

constexpr Method<RF03Payload, FeatureExtractorRF03> kRF03 = {
    prepareFeatureModelRF03, kFeatureStrideRF03,
    [](const RF03Payload& model) { return model.scoreScale.get(); }};
constexpr Method<PDM4Payload, FeatureExtractorPDM4> kPDM4 = {prepareFeatureModelPDM4,
                                                             kFeatureStridePDM4};
constexpr Method<SVM3Payload, FeatureExtractorSVM3> kSVM3 = {prepareFeatureModelSVM3,
                                                             kFeatureStrideSVM3};

}  // namespace

uint32_t faceFeatureRF03WorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return kRF03.workSize(width, height, stride, model);
}

uint32_t faceFeaturePDM4WorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return kPDM4.workSize(width, height, stride, model);
}

uint32_t faceFeatureSVM3WorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return kSVM3.workSize(width, height, stride, model);
}

int32_t faceExtractFeatureRF03(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const void* featModel, const FaceRecord* face,
                               const FacePartPoint* points, int32_t pointCount, int8_t* feature,
                               void* work, int32_t workSize) {
  const ConstPlane image = {pixels, width, height, stride};
  return kRF03.extract({image, face, points, pointCount, work, workSize}, featModel, feature);
}

int32_t faceExtractFeaturePDM4(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const void* featModel, const FaceRecord* face,
                               const FacePartPoint* points, int32_t pointCount, int8_t* feature,
                               void* work, int32_t workSize) {
  const ConstPlane image = {pixels, width, height, stride};
  return kPDM4.extract({image, face, points, pointCount, work, workSize}, featModel, feature);
}

int32_t faceExtractFeatureSVM3(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const void* featModel, const FaceRecord* face,
                               const FacePartPoint* points, int32_t pointCount,
                               const FaceAttribute* attributes, int32_t attributeCount,
                               int8_t* feature, void* work, int32_t workSize) {
  const auto run = [&](FeatureExtractorSVM3& extractor, const LocatedFace& located) {
    std::array<uint8_t, kAttributePoolSize> block;
    AttributeValuePool pool(block);
    AttributeValueList values(pool);
    for (int32_t i = 0; i < std::min(attributeCount, kMaxAttributeCount); ++i) {
      values.append({internalAttributeId(attributes[i].id), attributes[i].score});
    }
    return extractor.extractWithAttributes(located, values, feature);
  };
  const ConstPlane image = {pixels, width, height, stride};
  const bool argumentsValid = feature != nullptr && (attributes != nullptr || attributeCount <= 0);
  return kSVM3.extractWith({image, face, points, pointCount, work, workSize}, argumentsValid,
                           featModel, run);
}

int32_t faceCompareFeatureRF03(const int8_t* query, const int8_t* registered,
                               int32_t registeredCount, const void* featModel, float* bestScore,
                               int32_t* bestIndex, float* scores) {
  return kRF03.compare(query, registered, registeredCount, featModel, bestScore, bestIndex, scores);
}

int32_t faceCompareFeaturePDM4(const int8_t* query, const int8_t* registered,
                               int32_t registeredCount, const void* featModel, float* bestScore,
                               int32_t* bestIndex, float* scores) {
  return kPDM4.compare(query, registered, registeredCount, featModel, bestScore, bestIndex, scores);
}

int32_t faceCompareFeatureSVM3(const int8_t* query, const int8_t* registered,
                               int32_t registeredCount, const void* featModel, float* bestScore,
                               int32_t* bestIndex, float* scores) {
  return kSVM3.compare(query, registered, registeredCount, featModel, bestScore, bestIndex, scores);
}

}  // namespace qev::face
