#include <algorithm>
#include <vector>

#include "comparison.h"
#include "qev/face/face.h"
#include "support/estimator_models.h"
#include "support/feature_models.h"
#include "support/part_models.h"

namespace qev::face {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr test::DrawnFace kFace = {{300, 220}, 180, 0.2f};

// 55 scanned parts that are regularised with 30 modes, three attributes, an age,
// and a feature of the full 4,096 bytes from a synthesised frontal face.
struct Workload {
  test::Image image = test::drawScene(kWidth, kHeight, {kFace});
  FaceRecord face = kFace.record(image);
  std::array<FacePartPoint, 4> points = kFace.mainPoints();
  test::Blob parts = test::trainedAllParts().toBlob();
  test::Blob shapes = test::drawnFaceShapes().toBlob();
  test::Blob attributes = test::drawnFaceAttributes().toBlob();
  test::Blob ages = test::drawnFaceAges().toBlob();
  test::Blob features =
      test::randomRF03({.outWidth = 64, .outHeight = 64, .alignType = 6}, 512).toBlob();
  std::vector<uint8_t> work = std::vector<uint8_t>(
      std::max({faceAllPartsWorkSize(kWidth, kHeight, kWidth, parts.data()),
                faceAttributesWorkSize(kWidth, kHeight, kWidth, attributes.data()),
                faceAgeWorkSize(kWidth, kHeight, kWidth, ages.data()),
                faceFeatureRF03WorkSize(kWidth, kHeight, kWidth, features.data())}));

  bool analyse() {
    FacePartPoint found[kAllPartCount];
    FaceAttribute estimated[kMaxAttributeCount];
    uint8_t ageRange[2];
    int8_t feature[kFeatureStrideRF03];
    uint32_t count = 0;
    const auto size = static_cast<int32_t>(work.size());
    return faceDetectAllParts(image.data(), kWidth, kHeight, kWidth, parts.data(), shapes.data(), 1,
                              1, &face, found, kAllPartCount, &count, work.data(), size) == 0 &&
           count == kAllPartCount &&
           faceEstimateAttributes(image.data(), kWidth, kHeight, kWidth, attributes.data(), &face,
                                  points.data(), 4, estimated, kMaxAttributeCount, &count,
                                  work.data(), size) == 0 &&
           faceEstimateAge(image.data(), kWidth, kHeight, kWidth, ages.data(), &face, points.data(),
                           4, ageRange, work.data(), size) == 0 &&
           faceExtractFeatureRF03(image.data(), kWidth, kHeight, kWidth, features.data(), &face,
                                  points.data(), 4, feature, work.data(), size) == 0;
  }
};

void analyse(benchmark::State& state) {
  Workload load;
  for (auto _ : state) {
    if (!load.analyse()) {
      state.SkipWithError("the analysis failed");
      break;
    }
  }
}

const bool registered =
    bench::compareWithBudget("face/analyse-vs-frame", 4.0, analyse, bench::kFrameTime);

}  // namespace
}  // namespace qev::face
