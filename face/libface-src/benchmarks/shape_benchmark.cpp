#include <vector>

#include "comparison.h"
#include "qev/face/shape.h"
#include "support/tracker_model.h"

namespace qev::face {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr float kMinQuality = 40;

// The dearer kind of frame: the face moves so fast that the image is searched after the flow.
void track(benchmark::State& state) {
  constexpr test::DrawnFace kBefore = {{300, 220}, 180, 0.1f};
  constexpr test::DrawnFace kAfter = {{309, 225}, 180, 0.12f};
  const test::Image previous = test::drawScene(kWidth, kHeight, {kBefore});
  const test::Image current = test::drawScene(kWidth, kHeight, {kAfter});
  test::Blob model = test::drawnFaceTracker().toBlob();
  std::vector<uint8_t> work(
      faceShapeWorkSize(kWidth, kHeight, kWidth, model.data(), kWidth, kHeight, 1));
  const auto workSize = static_cast<int32_t>(work.size());
  const FaceRecord face = kBefore.record(previous);
  FaceShapeState fitted = {};
  faceShapeFit(previous.data(), kWidth, kHeight, kWidth, model.data(), &fitted, kMinQuality, &face,
               kBefore.mainPoints().data(), 4, work.data(), workSize);
  for (auto _ : state) {
    FaceShapeState shape = fitted;
    const int32_t result = faceShapeTrack(current.data(), previous.data(), kWidth, kHeight, kWidth,
                                          model.data(), kMinQuality, &shape, work.data(), workSize);
    if (result != 0 || shape.quality == fitted.quality) {
      state.SkipWithError("the face was lost, or the image was not searched");
      break;
    }
  }
}

const bool registered =
    bench::compareWithBudget("face/track-vs-frame", 16.0, track, bench::kFrameTime);

}  // namespace
}  // namespace qev::face
