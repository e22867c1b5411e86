#include "qev/face/attributes.h"

#include "estimators/attribute_estimator.h"
#include "frame/analysis_call.h"
#include "frame/model_blob.h"

namespace qev::face {
namespace {

bool wantsFullCapacity(const void* blob) {
  const ModelTag& variant = headerOf(blob).variant;
  return variant == "ALL1" || variant == "ALL3";
}

uint32_t report(const AttributeValueList& results, std::span<FaceAttribute> out) {
  uint32_t written = 0;
  for (auto result = results.begin(); result != results.end() && written < out.size(); ++result) {
    out[written++] = {publicAttributeId(result->id), result->value};
  }
  return written;
}

}  // namespace

uint32_t faceAttributesWorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return queryWorkSize(width, height, stride, model, prepareAttributeModel,
                       AttributeEstimator::workSize, kAttributePoolSize);
}

int32_t faceEstimateAttributes(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                               const void* attrModel, const FaceRecord* face,
                               const FacePartPoint* points, int32_t pointCount,
                               FaceAttribute* attributes, int32_t capacity, uint32_t* count,
                               void* work, int32_t workSize) {
  const AnalysisCall call = {
      {pixels, width, height, stride}, face, points, pointCount, work, workSize};
  const bool outputsValid = attributes != nullptr && capacity > 0 && count != nullptr;
  const AttributeModel* model = nullptr;
  RETURN_IF_FAILED(call.begin(outputsValid, attrModel, prepareAttributeModel, &model));
  if (capacity < kMaxAttributeCount && wantsFullCapacity(attrModel)) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const uint64_t need = AttributeEstimator::workSize(width, height, *model) + kAttributePoolSize;
  LocatedFace located = {};
  RETURN_IF_FAILED(call.locate(need, &located));

  AttributeValuePool pool({call.workBytes(), kAttributePoolSize});
  AttributeValueList results(pool);
  AttributeEstimator estimator;
  estimator.setModel(model);
  estimator.attachWork(workSize - int32_t{kAttributePoolSize},
                       call.workBytes() + kAttributePoolSize);
  const EngineResult result = estimator.estimate(located, results);
  if (result == EngineResult::kOk) {
    *count = report(results, std::span(attributes, capacity));
  }
  return toErrorCode(result);
}

}  // namespace qev::face
