/*
 * Estimates the age range of a face, and blends successive ranges into a distribution over single
 * ages. The estimate validates its arguments and model, locates the face, and only then runs an
 * estimator on the caller's work memory. The distribution belongs to the caller and carries the
 * running mean from one call to the next, so its count must be kept along with its bins.
 */
#include "qev/face/age.h"

#include <algorithm>
#include <cmath>

#include "estimators/age_estimator.h"
#include "frame/analysis_call.h"

namespace qev::face {
namespace {

// By how much a range understates the real spread, for each decade of age; the last goes on.
constexpr float kSpreadFactors[] = {1.010101f,  0.8084074f, 1.216545f, 1.519757f,
                                    0.8090615f, 0.9363296f, 1.074114f};
constexpr float kSqrtTwoPi = 2.5066283f;

// Adds a normal density to the running mean of each bin. With a count of 3, a bin of 0.02 and a
// density of 0.06 it becomes (3 * 0.02 + 0.06) / 4 = 0.03. `sigma` must not be 0.
void addToMean(AgeDistribution& distribution, float centre, float sigma) {
  const auto earlier = static_cast<float>(distribution.count);
  for (int32_t age = 0; age < kAgeBinCount; ++age) {
    const float offset = static_cast<float>(age) - centre;
    const float density = std::exp(-offset * offset / (2 * sigma * sigma)) / (sigma * kSqrtTwoPi);
    distribution.bins[age] = (earlier * distribution.bins[age] + density) / (earlier + 1);
  }
  distribution.count = wrappingAdd(distribution.count, 1);
}

uint32_t likeliestAge(const AgeDistribution& distribution) {
  uint32_t likeliest = 0;
  float highest = 0;
  for (int32_t age = 0; age < kAgeBinCount; ++age) {
    // The strict comparison gives a tie to the lower age, and an empty distribution yields 0.
    if (distribution.bins[age] > highest) {
      highest = distribution.bins[age];
      likeliest = age;
    }
  }
  return likeliest;
}

}  // namespace

uint32_t faceAgeWorkSize(int32_t width, int32_t height, int32_t stride, const void* model) {
  return queryWorkSize(width, height, stride, model, prepareAgeModel, AgeEstimator::workSize);
}

int32_t faceEstimateAge(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                        const void* ageModel, const FaceRecord* face, const FacePartPoint* points,
                        int32_t pointCount, uint8_t* ageRange, void* work, int32_t workSize) {
  const AnalysisCall call = {
      {pixels, width, height, stride}, face, points, pointCount, work, workSize};
  const AgeModel* model = nullptr;
  // Must come before `locate`, whose required work size is computed from the model that this call
  // prepares.
  RETURN_IF_FAILED(call.begin(ageRange != nullptr, ageModel, prepareAgeModel, &model));
  LocatedFace located = {};
  RETURN_IF_FAILED(call.locate(AgeEstimator::workSize(width, height, *model), &located));

  AgeEstimator estimator;
  estimator.setModel(model);
  estimator.attachWork(workSize, call.workBytes());
  AgeLabel label = {};
  const EngineResult result = estimator.estimate(located, &label);
  if (result == EngineResult::kOk) {
    // NOLINTNEXTLINE(clang-analyzer-core.NullDereference): `begin` has refused a null output.
    ageRange[0] = label.upper;
    // The upper end is stored first. `faceAgeRangeToDistribution` takes the ends in either order,
    // as it uses their sum and absolute difference.
    ageRange[1] = label.lower;
  }
  return toErrorCode(result);
}

int32_t faceAgeRangeToDistribution(const uint8_t* ageRange, AgeDistribution* distribution,
                                   uint32_t* age) {
  if (ageRange == nullptr || distribution == nullptr || age == nullptr) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  const float centre = static_cast<float>(ageRange[0] + ageRange[1]) * 0.5f;
  const int32_t spread = std::abs(ageRange[0] - ageRange[1]);
  // A range without spread would make sigma 0 and divide by it, so it adds nothing and the age
  // comes from the earlier ranges.
  if (spread != 0) {
    // The range 34 and 26 has centre 30 and spread 8, so decade 3 applies and sigma is 0.5 * 8 *
    // 1.519757 = 6.08. From 60 up the last factor is used.
    const size_t decade =
        std::min<size_t>(truncateToInt(centre) / 10, std::size(kSpreadFactors) - 1);
    addToMean(*distribution, centre, 0.5f * static_cast<float>(spread) * kSpreadFactors[decade]);
  }
  *age = likeliestAge(*distribution);
  return kOk;
}

}  // namespace qev::face
