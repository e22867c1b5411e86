#include "qev/face/detection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <thread>

#include "support/detector_model.h"
#include "support/drawing.h"
#include "support/odd_buffer.h"

namespace qev::face::test {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;
using Faces = std::vector<FaceRecord>;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr uint32_t kUntouched = 0xdeadbeef;

// The arguments of a detection, valid until a test changes them.
struct Detection {
  Detection(Image scene, const DetectorSpec& spec)
      : image(std::move(scene)),
        model(spec.toBlob()),
        work(faceDetectWorkSize(image.width, image.height, image.stride, model.data())) {
    faceGetDefaultDetectParam(&param);
  }

  int32_t callWithParam() {
    return faceDetectWithParam(pixels, image.width, image.height, image.stride, model.data(),
                               &param, out, capacity, countOut, workData, workSize);
  }

  int32_t callWithArguments() {
    return faceDetect(pixels, image.width, image.height, image.stride, model.data(), param.stepX,
                      param.startScale, param.scaleFactor, param.endScale, param.scoreThreshold,
                      param.stepY, param.stabilizationMode, out, capacity, countOut, workData,
                      workSize);
  }

  int32_t callAround(const Faces& previous) {
    return faceDetectAroundFaces(pixels, image.width, image.height, image.stride, model.data(),
                                 param.stepX, param.scaleFactor, expandX, expandY, param.stepY,
                                 param.scoreThreshold, previous.data(), previous.size(), out,
                                 capacity, countOut, workData, workSize);
  }

  Faces facesAfter(int32_t result) {
    EXPECT_EQ(result, 0);
    return {out, out + (result == 0 ? count : 0)};
  }
  Faces find() { return facesAfter(callWithParam()); }
  Faces findAround(const Faces& previous) { return facesAfter(callAround(previous)); }

  Image image;
  OddBuffer model;
  OddBuffer work;
  FaceDetectParam param;
  Faces storage = Faces(400);
  uint32_t count = kUntouched;

  const uint8_t* pixels = image.data();
  float expandX = 1.5f;
  float expandY = 1.5f;
  FaceRecord* out = storage.data();
  int32_t capacity = 400;
  uint32_t* countOut = &count;
  void* workData = work.data();
  int32_t workSize = work.size();
};

bool areIdentical(const Faces& a, const Faces& b) {
  return std::ranges::equal(a, b, [](const FaceRecord& first, const FaceRecord& second) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the same bits are what is meant.
    return std::memcmp(&first, &second, sizeof(FaceRecord)) == 0;
  });
}

// The centre within `tolerance` of the face's size, and the size within twice that.
bool frames(const FaceRecord& box, const FaceRecord& truth, float tolerance) {
  const auto isNear = [tolerance](float start, float size, float trueStart, float trueSize) {
    return std::abs(start + size / 2 - trueStart - trueSize / 2) <= tolerance * trueSize &&
           std::abs(size - trueSize) <= 2 * tolerance * trueSize;
  };
  return isNear(box.x, box.width, truth.x, truth.width) &&
         isNear(box.y, box.height, truth.y, truth.height);
}

void expectExactly(const Faces& found, const std::vector<DrawnFace>& drawn, const Image& image,
                   float tolerance = 0.06f) {
  EXPECT_EQ(found.size(), drawn.size());
  for (const DrawnFace& face : drawn) {
    const auto isThisFace = [&](const FaceRecord& box) {
      return frames(box, face.record(image), tolerance);
    };
    EXPECT_TRUE(std::ranges::any_of(found, isThisFace)) << "the face of size " << face.size;
  }
}

const std::vector<DrawnFace> kGroup = {
    {{80, 90}, 130}, {{205, 55}, 75}, {{190, 150}, 44}, {{243.5f, 161}, 26}};

Detection groupPicture() { return {drawScene(271, 191, kGroup), trainedDetector()}; }

TEST(Detection, FindsFacesAtTheirBoxesInEveryMode) {
  Detection detection = groupPicture();
  for (const uint32_t mode : {kDetectModeMerge, kDetectModeLocalSearch, kDetectModeBestWindow}) {
    SCOPED_TRACE(mode);
    detection.param.stabilizationMode = mode;
    detection.param.largestFirst = 0;
    const Faces found = detection.find();
    // A single window can be a whole scale off.
    const float tolerance = mode == kDetectModeBestWindow ? 0.09f : 0.04f;
    expectExactly(found, kGroup, detection.image, tolerance);
    for (const FaceRecord& face : found) {
      EXPECT_THAT(face.score, testing::AllOf(testing::Gt(0.5f), testing::Le(1.0f)));
    }
    EXPECT_TRUE(std::ranges::is_sorted(found, std::greater(), &FaceRecord::score));
    EXPECT_TRUE(areIdentical(found, detection.facesAfter(detection.callWithArguments())));

    detection.param.largestFirst = 1;
    expectExactly(detection.find(), kGroup, detection.image);
  }
}

TEST(Detection, FindsEverySizeAndNothingElse) {
  for (float size = 26; size <= 130; size *= 1.07f) {
    const std::vector<DrawnFace> face = {{{size * 0.71f, size * 0.64f}, size}};
    const auto side = static_cast<int32_t>(size * 1.4f);
    Detection detection(drawScene(side, side, face, side), trainedDetector());
    expectExactly(detection.find(), face, detection.image);
  }
  for (const Image& background :
       {noisyBackground(200, 150, 9, 5), Image(64, 64, 200), Image(2, 2)}) {
    Detection detection(background, trainedDetector());
    detection.param.scoreThreshold = 0;
    EXPECT_THAT(detection.find(), IsEmpty());
  }
}

TEST(Detection, ScalesThresholdAndCapacitySelectFaces) {
  Detection detection = groupPicture();
  const Faces all = detection.find();
  ASSERT_THAT(all, SizeIs(4));

  detection.capacity = 1;
  detection.storage[1] = {};
  EXPECT_TRUE(areIdentical(detection.find(), {all[0]}));
  EXPECT_EQ(detection.storage[1].width, 0);
  detection.capacity = 4;

  detection.param.scoreThreshold = all[0].score;
  EXPECT_EQ(std::ssize(detection.find()),
            std::ranges::count(all, all[0].score, &FaceRecord::score));
  detection.param.scoreThreshold = 0.5f;

  detection.param.startScale = 0.64f;
  detection.param.endScale = 0.27f;
  expectExactly(detection.find(), {kGroup[1], kGroup[2]}, detection.image);
  detection.param.endScale = 0.65f;
  EXPECT_THAT(detection.find(), IsEmpty());
}

TEST(Detection, LargestFirstStopsEarlyAndReachesTheStartScale) {
  Detection detection = groupPicture();
  detection.param.largestFirst = 1;
  detection.capacity = 1;
  expectExactly(detection.find(), {kGroup[0]}, detection.image);
  detection.capacity = 2;
  expectExactly(detection.find(), {kGroup[0], kGroup[1]}, detection.image);

  detection.param.startScale = detection.param.endScale = 24 / kGroup[2].size;
  expectExactly(detection.find(), {kGroup[2]}, detection.image);
}

TEST(Redetection, FollowsOnlyTheFacesThatItIsGiven) {
  Detection detection = groupPicture();
  const auto earlier = [&](const DrawnFace& face) {
    return DrawnFace{{face.centre.x + 7, face.centre.y - 5}, face.size * 1.05f}.record(
        detection.image);
  };
  // The first region is cut at the left and the top, the second at the right and the bottom.
  expectExactly(detection.findAround({earlier(kGroup[0]), earlier(kGroup[3])}),
                {kGroup[0], kGroup[3]}, detection.image);

  detection.param.scaleFactor = 0;
  expectExactly(detection.findAround({earlier(kGroup[1])}), {kGroup[1]}, detection.image);
}

TEST(Redetection, FindsNothingAroundAFaceThatIsNowhere) {
  Detection detection = groupPicture();
  const Faces nowhere = {{2, 0.2f, 0.3f, 0.3f, 0, 0, 0, 1},
                         {0.2f, -3, 0.3f, 0.3f, 0, 0, 0, 1},
                         {0.5f, 0.5f, 0, 0, 0, 0, 0, 1},
                         {0.5f, 0.5f, -0.3f, 0.3f, 0, 0, 0, 1},
                         {kNan, 0.2f, 0.5f, 0.7f, 0, 0, 0, 1},
                         {0, 0, kInfinity, 0.7f, 0, 0, 0, 1},
                         {-1e30f, -1e30f, 3e38f, 3e38f, 0, 0, 0, 1}};
  EXPECT_THAT(detection.findAround(nowhere), IsEmpty());
}

TEST(Detection, ThreadsShareAPreparedModel) {
  Detection first = groupPicture();
  const Faces expected = first.find();
  Faces found(expected.size());
  std::thread other([&] {
    OddBuffer work(first.work.size());
    uint32_t count = 0;
    faceDetectWithParam(first.pixels, first.image.width, first.image.height, first.image.stride,
                        first.model.data(), &first.param, found.data(), found.size(), &count,
                        work.data(), work.size());
  });
  EXPECT_TRUE(areIdentical(first.find(), expected));
  other.join();
  EXPECT_TRUE(areIdentical(found, expected));
}

TEST(Detection, DoesNotDependOnWhatTheWorkMemoryHeld) {
  for (const bool featurePlanes : {false, true}) {
    Detection detection(noisyBackground(45, 37, 3), detectorOfAllCodes(featurePlanes));
    detection.param.marginX = detection.param.marginY = 0.5f;
    detection.param.stepX = detection.param.stepY = 5;
    detection.param.scoreThreshold = 0;
    const Faces first = detection.find();
    EXPECT_THAT(first, testing::Not(IsEmpty()));
    std::memset(detection.workData, 0x11, detection.workSize);
    EXPECT_TRUE(areIdentical(first, detection.find()));
  }
}

// The rest use models whose every result can be worked out by hand.

DetectorSpec acceptingAll(int32_t window, int32_t score = 100, int32_t label = 1) {
  return {.tree = {.windowWidth = window,
                   .windowHeight = window,
                   .records = {{.node = constantNode(score), .label = label}}}};
}

TEST(Detection, ReportsThePoseOfTheView) {
  constexpr float kDegree = std::numbers::pi_v<float> / 180;
  const struct {
    int32_t label;
    float roll, pitch, yaw;
  } cases[] = {{1, 0, 0, 0},
               {2, 0, 0, 36.2425f},
               {3, 0, 0, -36.2425f},
               {4, 0, -61.05f, 0},
               {5, 0, 80, 0},
               {10, 0, 0, 77.5f},
               {11, 0, 0, -77.5f},
               {16, 20, 0, 0},
               {31, -20, 0, 0},
               {76, 60, 0, 0},
               {121, -80, 0, 0},
               {21, 44.79f, -66.95f, -4.45f},
               {135, -12.31f, 0.23f, -87.85f}};
  for (const auto& view : cases) {
    SCOPED_TRACE(view.label);
    const Faces found = Detection(Image(8, 8), acceptingAll(8, 100, view.label)).find();
    ASSERT_THAT(found, SizeIs(1));
    EXPECT_NEAR(found[0].roll / kDegree, view.roll, 0.02f);
    EXPECT_NEAR(found[0].pitch / kDegree, view.pitch, 0.02f);
    EXPECT_NEAR(found[0].yaw / kDegree, view.yaw, 0.02f);
  }
}

TEST(Detection, CalibratesTheScoreAndWidensTheBox) {
  DetectorSpec spec = acceptingAll(8, 30);
  spec.tree.scoreDivisor = 4;
  spec.tree.referenceSize = 16;
  spec.curve = {.x = {0, 5, 10}, .y = {0, 40, 80}};
  const Faces found = Detection(Image(8, 8), spec).find();
  ASSERT_THAT(found, SizeIs(1));
  EXPECT_FLOAT_EQ(found[0].score, 0.6f);
  EXPECT_FLOAT_EQ(found[0].x, -0.125f);
  EXPECT_FLOAT_EQ(found[0].y, -0.125f);
  EXPECT_FLOAT_EQ(found[0].width, 1.25f);
  EXPECT_FLOAT_EQ(found[0].height, 1.25f);
}

TEST(Detection, EachModePlacesTheBoxInItsOwnWay) {
  // Windows at x = 0, 1 and 2 score 60, 20 and 20; a step of 2 misses the middle one.
  DetectorSpec spec = acceptingAll(8, 20);
  spec.tree.records[0].node.elements = {{.pairs = {{{0, 1}}}, .weights = {40}}};
  Image image(10, 8);
  image.at(0, 0) = 1;
  Detection detection(image, spec);
  const std::pair<uint32_t, float> leftEdges[] = {
      {kDetectModeBestWindow, 0},
      {kDetectModeMerge, 2 * 20 / (60 + 60 + 20.0f)},  // the best window counts twice
      {kDetectModeLocalSearch, (1 * 20 + 2 * 20) / (60 + 60 + 20 + 20.0f)}};
  for (const auto& [mode, leftEdge] : leftEdges) {
    detection.param.stabilizationMode = mode;
    const Faces found = detection.find();
    ASSERT_THAT(found, SizeIs(1));
    EXPECT_NEAR(found[0].x * 10, leftEdge, 1e-5f) << mode;
    EXPECT_FLOAT_EQ(found[0].score, 0.6f);
  }
}

TEST(Detection, MarginsAreFractionsOfTheWindowUpToTenPixels) {
  Detection detection(Image(24, 24), acceptingAll(24));
  detection.param.stabilizationMode = kDetectModeBestWindow;
  detection.param.marginX = 0.5f;
  detection.param.marginY = 0.1f;
  detection.param.startX = 1;
  const FaceRecord first = detection.find().at(0);
  EXPECT_FLOAT_EQ(first.x * 24, -9);
  EXPECT_FLOAT_EQ(first.y * 24, -2);
}

TEST(Detection, ALocalSearchHangsOverOnlyAsFarAsItsRegion) {
  // The best window is at x = -2. Its region passes the right edge by one pixel, so the search adds
  // the windows at -1, 0 and 1.
  Detection detection(Image(8, 8), acceptingAll(8));
  detection.param.marginX = 0.25f;
  EXPECT_NEAR(detection.find().at(0).x * 8, (-2 - 1 + 0 + 1) / 4.0f, 1e-5f);
}

TEST(Detection, KeepsTheFirst256WindowsHoweverLargeTheWorkMemory) {
  Detection detection(Image(80, 80), acceptingAll(4));
  detection.param.stepX = detection.param.stepY = 4;
  detection.param.scaleFactor = 0;
  detection.param.stabilizationMode = kDetectModeBestWindow;
  const Faces exact = detection.find();
  EXPECT_THAT(exact, SizeIs(256));

  OddBuffer ample(2 * detection.workSize);
  detection.workData = ample.data();
  detection.workSize = ample.size();
  EXPECT_TRUE(areIdentical(detection.find(), exact));
}

TEST(DetectionArguments, Defaults) {
  const FaceDetectParam expected = {2, 56, 1, 0.841f, 0, 0, 0, 2, 2, 0, 0, 0.5f, 1, 0};
  FaceDetectParam param;
  ASSERT_EQ(faceGetDefaultDetectParam(&param), 0);
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the same bits are what is meant.
  EXPECT_EQ(std::memcmp(&param, &expected, sizeof(param)), 0);
  EXPECT_EQ(faceGetDefaultDetectParam(nullptr), FACE_ERROR_INVALID_ARGUMENT);
}

using Change = std::function<void(Detection&)>;

template <typename T>
Change set(T FaceDetectParam::*field, std::type_identity_t<T> value) {
  return [=](Detection& detection) { detection.param.*field = value; };
}

template <typename T>
Change set(T Detection::*field, std::type_identity_t<T> value) {
  return [=](Detection& detection) { detection.*field = value; };
}

template <typename Call>
void expectEach(const std::vector<Change>& changes, int32_t expected, Call call) {
  for (size_t i = 0; i < changes.size(); ++i) {
    Detection detection(Image(12, 10), acceptingAll(8));
    changes[i](detection);
    EXPECT_EQ(std::invoke(call, detection), expected) << "case " << i;
    EXPECT_EQ(detection.count == kUntouched, expected != 0) << "case " << i;
  }
}

int32_t callAroundOneFace(Detection& detection) {
  return detection.callAround({{0, 0, 1, 1, 0, 0, 0, 1}});
}

TEST(DetectionArguments, AllThreeCallsRefuseTheSameThings) {
  using Param = FaceDetectParam;
  const std::vector<Change> invalid = {
      set(&Detection::pixels, nullptr),
      [](Detection& detection) { detection.image.width = 0; },
      [](Detection& detection) { detection.image.stride = 11; },
      [](Detection& detection) { detection.image.height = 0; },
      [](Detection& detection) { detection.image.stride = 1 << 30; },
      set(&Param::scaleFactor, 1),
      set(&Param::scaleFactor, -0.1f),
      set(&Param::scaleFactor, kNan),
      set(&Param::stepX, 0),
      set(&Param::stepX, 13),
      set(&Param::stepY, 0),
      set(&Param::stepY, 11),
      set(&Param::scoreThreshold, 1.1f),
      set(&Param::scoreThreshold, kNan),
      set(&Detection::out, nullptr),
      set(&Detection::capacity, 0),
      set(&Detection::countOut, nullptr),
      [](Detection& detection) { detection.capacity = detection.model.data()[0] = 0; }};
  const Change badModelAndWork = [](Detection& detection) {
    detection.workSize = detection.model.data()[0] = 0;
  };
  const std::vector<Change> shortOfWork = {set(&Detection::workData, nullptr),
                                           set(&Detection::workSize, -1),
                                           [](Detection& detection) { --detection.workSize; }};
  const std::vector<Change> atTheirBounds = {set(&Param::scaleFactor, 0), set(&Param::stepX, 12),
                                             set(&Param::stepY, 10),
                                             set(&Param::scoreThreshold, 1)};
  const std::function<int32_t(Detection&)> calls[] = {
      &Detection::callWithParam, &Detection::callWithArguments, callAroundOneFace};
  for (const auto& call : calls) {
    expectEach(invalid, FACE_ERROR_INVALID_ARGUMENT, call);
    expectEach({badModelAndWork}, FACE_ERROR_INVALID_MODEL, call);
    expectEach(shortOfWork, FACE_ERROR_WORK_MEMORY, call);
    expectEach(atTheirBounds, 0, call);
  }
}

TEST(DetectionArguments, EachCallChecksItsOwn) {
  using Param = FaceDetectParam;
  const std::vector<Change> scalesAndMode = {
      set(&Param::startScale, 0),    set(&Param::startScale, 1.1f),
      set(&Param::startScale, kNan), set(&Param::endScale, -0.1f),
      set(&Param::endScale, 1.1f),   set(&Param::stabilizationMode, 3)};
  expectEach(scalesAndMode, FACE_ERROR_INVALID_ARGUMENT, &Detection::callWithArguments);
  expectEach(scalesAndMode, FACE_ERROR_INVALID_ARGUMENT, &Detection::callWithParam);
  expectEach({set(&Param::version, 1), set(&Param::size, 52), set(&Param::startX, -1),
              set(&Param::startX, 13), set(&Param::startY, 11), set(&Param::marginX, 0.51f),
              set(&Param::marginY, kNan), set(&Param::largestFirst, 2)},
             FACE_ERROR_INVALID_ARGUMENT, &Detection::callWithParam);
  expectEach({set(&Param::startX, 12), set(&Param::startY, 10), set(&Param::endScale, 1)}, 0,
             &Detection::callWithParam);
  expectEach({set(&Detection::expandX, 0.99f), set(&Detection::expandY, kNan)},
             FACE_ERROR_INVALID_ARGUMENT, callAroundOneFace);
  expectEach({set(&Detection::expandX, 1), set(&Detection::expandY, kInfinity)}, 0,
             callAroundOneFace);
  EXPECT_EQ(Detection(Image(8, 8), acceptingAll(8)).callAround({}), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(DetectionArguments, OtherVersionsEndBeforeLargestFirst) {
  Detection detection(Image(8, 8), acceptingAll(8));
  const auto call = [&](const void* param) {
    return faceDetectWithParam(detection.pixels, 8, 8, 8, detection.model.data(),
                               static_cast<const FaceDetectParam*>(param), detection.out, 1,
                               &detection.count, detection.workData, detection.workSize);
  };
  for (const auto& [version, size] : {std::pair(1, 52), std::pair(3, 0)}) {
    detection.param.version = version;
    detection.param.size = size;
    std::vector<uint32_t> shortRecord(13);
    std::memcpy(shortRecord.data(), &detection.param, 52);
    EXPECT_EQ(call(shortRecord.data()), 0);
    detection.param.largestFirst = 7;
    EXPECT_EQ(call(&detection.param), 0);
  }
  EXPECT_EQ(call(nullptr), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(DetectionArguments, WorkSize) {
  DetectorSpec spec = acceptingAll(24);
  const Blob plain = spec.toBlob();
  spec.tree.featurePlanes = true;
  const Blob withPlanes = spec.toBlob();
  // The level table, the level image, the pyramid, the hits and the candidates; then the strip.
  constexpr uint32_t kWithoutStrip = 6 * 24 + 307200 + 102400 + 10240 + 14336;
  EXPECT_EQ(faceDetectWorkSize(640, 480, 700, plain.data()), kWithoutStrip + 12640);
  EXPECT_EQ(faceDetectWorkSize(640, 480, 640, withPlanes.data()), kWithoutStrip + 50544);

  EXPECT_NE(faceDetectWorkSize(1, 1, 0x7fffffff, plain.data()), 0u);
  EXPECT_EQ(faceDetectWorkSize(1, 2, 0x40000000, plain.data()), 0u);
  EXPECT_EQ(faceDetectWorkSize(641, 480, 640, plain.data()), 0u);
  EXPECT_EQ(faceDetectWorkSize(46000, 46000, 46000, plain.data()), 0u);
  EXPECT_EQ(faceDetectWorkSize(640, 480, 640, nullptr), 0u);
}

}  // namespace
}  // namespace qev::face::test
