// What the exported detections do not show: window counts, and the operations that they do not use.
#include "detector/face_detector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "planes.h"
#include "support/detector_model.h"
#include "support/odd_buffer.h"

namespace qev::face::test {
namespace {

using ::testing::FieldsAre;

// On a 10 x 10 image, three scales of one window each, all of which match.
class FaceDetectorTest : public testing::Test {
 protected:
  FaceDetectorTest() {
    prepareFaceModel(blob.data(), &model);
    detector.setModel(model);
    detector.attachWork(work.size(), work.data());
  }

  const Image image{10, 10};
  OddBuffer blob{DetectorSpec{
      .tree = {.windowWidth = 8, .windowHeight = 8, .records = {{.node = constantNode(90)}}}}
                     .toBlob()};
  const FaceModel* model = nullptr;
  OddBuffer work{1 << 14};
  FaceDetector detector{{.grid = {.stepX = 10, .stepY = 10},
                         .scaleFactor = 0.9f,
                         .stabilizationMode = StabilizeMode::kNone}};
  uint8_t nodes[16 * CandidatePool::kNodeSize];
  CandidatePool pool{nodes};
  CandidateList candidates{pool};
};

TEST_F(FaceDetectorTest, LargestFirstScansEachScaleOnce) {
  ASSERT_EQ(detector.detect(planeOf(image), candidates), EngineResult::kOk);
  EXPECT_EQ(candidates.size(), 3);
  candidates.clear();

  // After each scale the face merges with its own copy and the new window: 2, 5, 11.
  ASSERT_EQ(detector.detectLargestFirst(planeOf(image), candidates, 9), EngineResult::kOk);
  ASSERT_EQ(candidates.size(), 1);
  EXPECT_EQ(candidates.front().count, 11);
  candidates.clear();

  ASSERT_EQ(detector.detectLargestFirst(planeOf(image), candidates, 1), EngineResult::kOk);
  EXPECT_EQ(candidates.front().count, 5);
}

TEST_F(FaceDetectorTest, SearchesAroundASingleFaceIfItHasAModelAndMemory) {
  FaceCandidate previous = {};
  previous.box = {0, 0, 0.95f, 0.95f};
  ASSERT_EQ(detector.detectAroundFaces(planeOf(image), previous, candidates), EngineResult::kOk);
  EXPECT_EQ(candidates.size(), 2);  // at 0.94 and 0.84; the window does not fit at 0.76

  detector.detachWork();
  EXPECT_EQ(detector.detectAroundFaces(planeOf(image), previous, candidates),
            EngineResult::kNoWork);
  EXPECT_EQ(FaceDetector().detect(planeOf(image), candidates), EngineResult::kNoModel);
}

TEST(FaceCandidates, MergeBoxesAndAnglesByWeight) {
  FaceCandidate target = {{0, 0, 8, 8}, 5, 7, 2, {1, 0, 0}, -3};  // a weight is at least 1
  mergeCandidatePair(target, {{4, 0, 8, 12}, 9, 1, 1, {0, 4, -8}, 6});
  EXPECT_THAT(target,
              FieldsAre(FieldsAre(3, 0, 8, 11), 9, 7, 3, FieldsAre(0.25f, 3, -6), 8 / 3.0f));
}

}  // namespace
}  // namespace qev::face::test
