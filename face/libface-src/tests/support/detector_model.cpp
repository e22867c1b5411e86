/*
 * Makes two kinds of detector and writes them as models: one trained on drawn faces, and one with
 * random tests that covers the node codes. For the trained one, faceTrainingSet draws faces and
 * surroundings, trainCascade turns them into a single node, and the curve is set from the same
 * training options. The random one uses a fixed seed, so its model stays the same between runs.
 */
#include "support/detector_model.h"

#include <cmath>

#include "support/drawing.h"
#include "support/trainer.h"

namespace qev::face::test {
namespace {

constexpr int32_t kWindow = 24;
constexpr float kWindowCentre = kWindow / 2.0f;

// Windows all over a face of this size and its surroundings, except those that nearly frame it.
void addNegatives(TrainingSet& set, int32_t faceSize) {
  const int32_t side = faceSize + 2 * kWindow;
  const float centre = side / 2.0f;
  const Image image = drawScene(side, side, {{{centre, centre}, float(faceSize)}}, faceSize);
  // Larger faces are scanned more coarsely, which limits their share of the negatives: the step is
  // 2 at a size of 12 and 5 at 130.
  const int32_t step = 2 + faceSize / 40;
  for (int32_t y = 0; y + kWindow <= side; y += step) {
    for (int32_t x = 0; x + kWindow <= side; x += step) {
      const float distance = std::hypot(x + kWindowCentre - centre, y + kWindowCentre - centre);
      // Only a face of the window's own size can be framed by a window. There, windows within 3
      // pixels of its centre are left out, as they would contradict the positives.
      if (faceSize != kWindow || distance > 3) {
        set.negatives.push_back(image.cut(x, y, kWindow, kWindow));
      }
    }
  }
}

TrainingSet faceTrainingSet() {
  constexpr uint8_t kMeanBackground = 90;
  TrainingSet set;
  Image ideal(kWindow, kWindow, kMeanBackground);
  drawFace(ideal, {{kWindowCentre, kWindowCentre}, kWindow});
  set.ideal = ideal.pixels;

  // As far off as a scan with steps of 2 and a scale factor of 0.841 can be.
  constexpr float kShifts[] = {-1, -0.5f, 0, 0.5f, 1};
  // 6 scales with 5 x 5 shifts make 150 positives. The number drawn so far is the seed, so each
  // gets a different background seed.
  for (const float scale : {0.91f, 0.94f, 0.98f, 1.02f, 1.06f, 1.09f}) {
    for (const float down : kShifts) {
      for (const float across : kShifts) {
        const DrawnFace face = {{kWindowCentre + across, kWindowCentre + down}, scale * kWindow};
        set.positives.push_back(drawScene(kWindow, kWindow, {face}, set.positives.size()).pixels);
      }
    }
  }
  for (const int32_t faceSize : {12, 16, kWindow, 34, 40, 48, 58, 70, 90, 130}) {
    addNegatives(set, faceSize);
  }
  return set;
}

DetectorSpec trainDetector() {
  const TrainingOptions options;
  const auto gates = static_cast<float>(options.gateCount);
  const auto grades = static_cast<float>(options.gradeCount);
  // The curve's points follow from the training options, so they move along when the gate or grade
  // count changes.
  return {.tree = {.windowWidth = kWindow,
                   .windowHeight = kWindow,
                   .records = {{.node = trainCascade(faceTrainingSet(), options)}}},
          .curve = {.x = {0, gates, gates + grades}, .y = {0, 50, 100}}};
}

}  // namespace

Blob DetectorSpec::toBlob() const {
  BlobWriter out("FACE", "PD33");
  writeTreeHeader(out, tree);
  // A field between header and tables: after 32 bytes of file header and 40 of tree header, it
  // puts the tables at byte 80.
  out.pointerField();
  writeTreeTables(out, tree, /*withChildArrays=*/true);
  writeCurve(out, curve);
  return out.finish();
}

const DetectorSpec& trainedDetector() {
  // Training runs once, on the first call; later calls return the same object.
  static const DetectorSpec detector = trainDetector();
  return detector;
}

DetectorSpec detectorOfAllCodes(bool featurePlanes) {
  constexpr int32_t kSide = 8;
  const int32_t windowBytes = kSide * kSide * (featurePlanes ? 4 : 1);
  Random random(1);
  TreeSpec tree = {.windowWidth = kSide, .windowHeight = kSide, .featurePlanes = featurePlanes};
  tree.records.push_back({.node = randomNode(random, 7, 2, windowBytes)});
  for (const int32_t code : kNodeCodes) {
    // Relies on kNodeCodes listing each flipped code directly after its normal partner, so that
    // the last record is the partner and the distance is -1.
    const NodeSpec node = isFlippedCode(code) ? flippedNode(tree.records.back().node, -1)
                                              : randomNode(random, code, 2, windowBytes);
    // Taken before the push below, the size is the index that the new record will get: the first
    // child is 1, as the root is 0.
    tree.records.front().children.push_back(static_cast<int32_t>(tree.records.size()));
    tree.records.front().margins.push_back(-30);
    tree.records.push_back({.node = node, .label = 3 * code, .restart = code % 2 == 0});
  }
  return {.tree = tree, .curve = {.x = {-100, 100}, .y = {0, 100}}};
}

}  // namespace qev::face::test
