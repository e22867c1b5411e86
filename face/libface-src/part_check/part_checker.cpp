#include "part_check/part_checker.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "frame/model_blob.h"

namespace qev::face {
namespace {

constexpr float kNoLikelihood = std::numeric_limits<float>::lowest();

bool walkCheckModel(BlobCursor& cursor) {
  CheckModel* model = cursor.take<CheckModel>();
  if (model == nullptr || model->componentCount > kMaxCheckComponents ||
      model->dimension > kPartFeatureCount) {
    return false;
  }
  const int64_t components = std::max<int32_t>(model->componentCount, 0);
  const int64_t meanCount = components * model->dimension;
  const StoredF32* means = cursor.take<StoredF32>(meanCount);
  if (means == nullptr) {
    return false;
  }
  const StoredF32* precisions = cursor.take<StoredF32>(meanCount * model->dimension);
  const StoredF32* constants = cursor.take<StoredF32>(components);
  if (constants == nullptr) {
    return false;
  }
  cursor.link(model->means, means);
  cursor.link(model->precisions, precisions);
  cursor.link(model->constants, constants);
  return true;
}

constexpr ModelFormat kFormats[] = {
    {"PART", "CHK1", walkCheckModel, /*payloadOffset=*/offsetof(FaceModelHeader, reserved)},
    {"PART", "CHK2", walkCheckModel},
    {"PART", "CHK3", walkCheckModel},
};

float componentLogLikelihood(const CheckModel& model, int32_t component, PartFeatures deviation) {
  const int32_t dimension = model.dimension;
  const StoredF32* mean = model.means + component * dimension;
  const StoredF32* precision = model.precisions + component * dimension * dimension;
  for (int32_t i = 0; i < dimension; ++i) {
    deviation[i] -= mean[i];
  }
  float squaredDistance = 0;
  for (int32_t i = 0; i < dimension; ++i) {
    for (int32_t j = 0; j < dimension; ++j) {
      squaredDistance += deviation[i] * deviation[j] * precision[i * dimension + j];
    }
  }
  return model.constants[component] - 0.5f * squaredDistance;
}

}  // namespace

int32_t prepareCheckModel(const void* blob, const CheckModel** out) {
  return prepareModel(blob, kFormats, out);
}

PartFeatures partFeaturesOf(const PoseAngles& angles, const MainPoints& points) {
  constexpr float kPi = std::numbers::pi_v<float>;
  const bool mirrored = angles.yaw < 0;
  const float side = mirrored ? -1.0f : 1.0f;
  const Point origin = mirrored ? points.leftEye : points.rightEye;
  const Point eye = (mirrored ? points.rightEye : points.leftEye) - origin;
  const Point nose = points.nose - origin;
  const Point mouth = points.mouth - origin;
  const float eyeLineRoll =
      std::atan2(points.rightEye.y - points.leftEye.y, points.leftEye.x - points.rightEye.x);
  return {side * eye.x,
          eye.y,
          side * nose.x,
          nose.y,
          side * mouth.x,
          mouth.y,
          side * angles.roll / kPi,
          angles.pitch / kPi,
          side * angles.yaw / kPi,
          std::abs(eyeLineRoll - angles.roll) / kPi};
}

void PartChecker::init(const CheckModel& model) {
  model_ = &model;
  threshold_ = model.threshold;
}

bool PartChecker::check(const FaceInfo& face, const MainPoints& points, float* likelihood) const {
  const float value = logLikelihood(partFeaturesOf(face.angles, points));
  if (likelihood != nullptr) {
    *likelihood = value;
  }
  return value > threshold_;
}

bool PartChecker::checkResults(const FaceInfo& face, const PartResultList& results,
                               float* likelihood) const {
  if (const std::optional<MainPoints> points = findMainPoints(results)) {
    return check(face, *points, likelihood);
  }
  if (likelihood != nullptr) {
    *likelihood = kNoLikelihood;
  }
  return false;
}

// Summed relative to the largest term, so that the others may underflow.
float PartChecker::logLikelihood(const PartFeatures& features) const {
  if (model_ == nullptr) {
    return kNoLikelihood;
  }
  const int32_t componentCount = model_->componentCount;
  std::array<float, kMaxCheckComponents> terms = {};
  float largest = kNoLikelihood;
  for (int32_t component = 0; component < componentCount; ++component) {
    terms[component] = componentLogLikelihood(*model_, component, features);
    largest = std::max(largest, terms[component]);
  }
  float sum = 0;
  for (int32_t component = 0; component < componentCount; ++component) {
    sum += std::exp(terms[component] - largest);
  }
  return largest + std::log(sum);
}

}  // namespace qev::face
