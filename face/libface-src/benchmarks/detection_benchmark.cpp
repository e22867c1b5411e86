#include <cstring>
#include <vector>

#include "classifiers/pix_dif_cascade_tree.h"
#include "comparison.h"
#include "detector/face_model.h"
#include "image/resize.h"
#include "qev/face/detection.h"
#include "support/detector_model.h"
#include "support/drawing.h"

namespace qev::face {
namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 480;
constexpr uint32_t kFaceCount = 3;

struct Workload {
  Workload() { faceGetDefaultDetectParam(&param); }

  test::Image image =
      test::drawScene(kWidth, kHeight, {{{120, 140}, 130}, {{400, 300}, 70}, {{540, 90}, 32}});
  test::Blob model = test::trainedDetector().toBlob();
  FaceDetectParam param;
};

void detect(benchmark::State& state) {
  const Workload load;
  std::vector<uint8_t> work(faceDetectWorkSize(kWidth, kHeight, kWidth, load.model.data()));
  FaceRecord faces[8];
  uint32_t count = 0;
  for (auto _ : state) {
    faceDetectWithParam(load.image.data(), kWidth, kHeight, kWidth, load.model.data(), &load.param,
                        faces, std::size(faces), &count, work.data(), work.size());
  }
  if (count != kFaceCount) {
    state.SkipWithError("the faces were not found");
  }
}

int32_t countHits(const ConstPlane& level, const PixDifCascadeTree& tree,
                  const FaceDetectParam& param) {
  const int32_t width = tree.windowWidth();
  const int32_t height = tree.windowHeight();
  std::vector<uint8_t> window(width * height);
  int32_t hits = 0;
  for (int32_t y = 0; y + height <= level.height; y += param.stepY) {
    for (int32_t x = 0; x + width <= level.width; x += param.stepX) {
      for (int32_t row = 0; row < height; ++row) {
        std::memcpy(&window[row * width], level.row(y + row) + x, width);
      }
      hits += tree.evaluate(window.data()).label >= 0 ? 1 : 0;
    }
  }
  return hits;
}

// The same scales, resize and classifier, but every window is copied out, and hits are only
// counted.
void scanNaively(benchmark::State& state) {
  const Workload load;
  const FaceModel* model = nullptr;
  prepareFaceModel(load.model.data(), &model);
  PixDifCascadeTree tree;
  tree.setModel(&model->tree);
  const ConstPlane image = ConstPlane::packed(load.image.data(), kWidth, kHeight);
  std::vector<uint8_t> storage(kWidth * kHeight);
  for (auto _ : state) {
    int32_t hits = countHits(image, tree, load.param);
    for (float scale = load.param.scaleFactor; scale * kHeight >= tree.windowHeight();
         scale *= load.param.scaleFactor) {
      const Plane level = Plane::packed(storage.data(), scale * kWidth, scale * kHeight);
      resizeBilinear(level, image);
      hits += countHits(level, tree, load.param);
    }
    benchmark::DoNotOptimize(hits);
  }
}

const bool registered =
    bench::compare("face/detect-vs-naive", 3.0, detect, scanNaively) &&
    bench::compareWithBudget("face/detect-vs-frame", 1.0, detect, bench::kFrameTime);

}  // namespace
}  // namespace qev::face
