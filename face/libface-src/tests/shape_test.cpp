// The shape tracker, through its three calls.
#include "qev/face/shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <utility>

#include "support/odd_buffer.h"
#include "support/tracker_model.h"

namespace qev::face::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int32_t kPointCount = 41;
constexpr int32_t kShapeBytes = 20 * kPointCount + 192;
constexpr DrawnFace kFace = {{160, 120}, 100};

bool sameBytes(const FaceShapeState& a, const FaceShapeState& b) {
  return std::ranges::equal(std::as_bytes(std::span(&a, 1)), std::as_bytes(std::span(&b, 1)));
}

// `a` with the points of `b`.
FaceShapeState withPointsOf(FaceShapeState a, const FaceShapeState& b) {
  std::ranges::copy(b.x, a.x);
  std::ranges::copy(b.y, a.y);
  return a;
}

// One face in images of one size, with work memory of exactly the queried size.
struct Tracker {
  explicit Tracker(int32_t width = 320, int32_t height = 240,
                   const TrackerSpec& spec = drawnFaceTracker(), uint8_t fill = 0xa5)
      : spec(spec),
        model(spec.toBlob()),
        image(width, height),
        work(faceShapeWorkSize(width, height, width, model.data(), width / 2, height / 2, 1),
             fill) {
    std::memset(&state, fill, sizeof(state));
  }

  Image sceneOf(const DrawnFace& face) const {
    return drawScene(image.width, image.height, {face});
  }

  int32_t fit(const FaceRecord& face, const std::array<FacePartPoint, 4>& points) {
    return faceShapeFit(image.data(), image.width, image.height, image.stride, model.data(), &state,
                        minQuality, &face, points.data(), 4, work.data(), workSize);
  }

  int32_t fit(const DrawnFace& face) {
    image = sceneOf(face);
    return fit(face.record(image), face.mainPoints());
  }

  int32_t track(const Image& next) {
    const int32_t result =
        faceShapeTrack(next.data(), image.data(), image.width, image.height, image.stride,
                       model.data(), minQuality, &state, work.data(), workSize);
    if (result == 0) {
      image = next;
    }
    return result;
  }

  // In pixels, over all points.
  float meanError(const DrawnFace& face) const {
    float sum = 0;
    for (int32_t i = 0; i < kPointCount; ++i) {
      const Position truth = face.toImage(spec.landmarks[i].position);
      sum += std::hypot(state.x[i] * image.width - truth.x, state.y[i] * image.height - truth.y);
    }
    return sum / kPointCount;
  }

  // Of the state's points with ids in [first, last], as the state holds them.
  Position centroidOfIds(int32_t first, int32_t last) const {
    Position sum = {0, 0};
    int32_t count = 0;
    for (int32_t i = 0; i < kPointCount; ++i) {
      if (spec.landmarks[i].id >= first && spec.landmarks[i].id <= last) {
        sum = {sum.x + state.x[i], sum.y + state.y[i]};
        ++count;
      }
    }
    return {sum.x / count, sum.y / count};
  }

  TrackerSpec spec;
  OddBuffer model;
  Image image;
  OddBuffer work;
  int32_t workSize = work.size();
  float minQuality = 40;
  FaceShapeState state;
};

TEST(ShapeWorkSize, FollowsTheImageTheRegionAndTheFlow) {
  constexpr uint32_t kModelShare = 9676;
  const struct {
    int32_t width, height, stride, regionWidth, regionHeight;
    uint8_t tracking;
    uint32_t expected;
  } cases[] = {
      {640, 480, 640, 100, 100, 0, kModelShare + 40000 + 61449},
      {640, 480, 640, 100, 100, 1, kModelShare + 3328 + 12800 + 192000},
      {640, 480, 640, 640, 300, 1, kModelShare + 307200 + 61449},
      {240, 180, 4000, 1, 1, 2, kModelShare + 3328 + 80000 + 27000},
      {239, 180, 4000, 1, 1, 1, kModelShare + 4 + 61449},
      {640, 480, 640, 641, 100, 0, 0},
      {640, 480, 640, 100, 0, 0, 0},
      {641, 480, 640, 100, 100, 0, 0},
      {43200, 1, 0x7fffffff, 1, 1, 1, 0},
      {0x7fffffff, 1, 0x7fffffff, 0x7fffffff, 1, 0, 0},
  };
  OddBuffer model(drawnFaceTracker().toBlob());
  for (const auto& test : cases) {
    EXPECT_EQ(faceShapeWorkSize(test.width, test.height, test.stride, model.data(),
                                test.regionWidth, test.regionHeight, test.tracking),
              test.expected)
        << "case " << &test - cases;
  }
}

using Edit = std::function<void(TrackerSpec&)>;

Blob edited(const Edit& edit) {
  TrackerSpec spec = drawnFaceTracker();
  edit(spec);
  return spec.toBlob();
}

TEST(ShapeModel, IsRefusedUnchangedWhenDamaged) {
  const Edit edits[] = {
      [](auto& spec) { spec.levels.pop_back(); },
      [](auto& spec) { spec.levels.push_back(spec.levels[0]); },
      [](auto& spec) { spec.landmarks.clear(); },
      [](auto& spec) {
        spec.landmarks.resize(47, spec.landmarks[0]);
        for (TrackerSpec::Level& level : spec.levels) {
          level.mean.cols = level.modes.cols = 94;
          level.profilePoints = level.profiles.rows = 47;
        }
      },
      [](auto& spec) { spec.landmarks[3].next = kPointCount; },
      [](auto& spec) { spec.landmarks[3].previous = -1; },
      [](auto& spec) { spec.pointOfId[52] = -1; },
      [](auto& spec) { spec.pointOfId[59] = kPointCount; },
      [](auto& spec) { spec.pointOfId[65] = kPointCount; },
      [](auto& spec) { spec.levels[1].mean.cols -= 2; },
      [](auto& spec) { spec.levels[0].mean.rows = 0; },
      [](auto& spec) { spec.levels[0].modes.cols += 2; },
      [](auto& spec) { spec.levels[1].modes.rows = 14; },
      [](auto& spec) { spec.levels[0].modeVariances.cols = 14; },
      [](auto& spec) {
        spec.levels[0].crossProfiles = {-1, -1};
      },
      [](auto& spec) { spec.levels[0].profilePoints -= 1; },
      [](auto& spec) { spec.levels[0].profileLength = -1; },
      [](auto& spec) { spec.levels[0].profileLength = spec.levels[0].profiles.cols = 6; },
      [](auto& spec) { spec.levels[1].searchLength[66] = 12; },
      [](auto& spec) { spec.levels[1].profiles.rows -= 1; },
      [](auto& spec) {
        spec.levels[1].crossProfiles.rows -= 1;
        spec.levels[1].crossSearch[0] = 1;
      },
  };
  const Blob sound = drawnFaceTracker().toBlob();
  std::vector<Blob> blobs = {resized(sound, sound.size() - 5), resized(sound, 900), sound};
  writeI32(blobs.back(), kPreparedOffset, 2);
  std::ranges::transform(edits, std::back_inserter(blobs), edited);
  Tracker tracker;
  for (const Blob& blob : blobs) {
    SCOPED_TRACE(&blob - blobs.data());
    tracker.model = OddBuffer(blob);
    EXPECT_EQ(faceShapeWorkSize(9, 9, 9, tracker.model.data(), 9, 9, 1), 0u);
    EXPECT_EQ(tracker.fit({}, {}), FACE_ERROR_INVALID_MODEL);
    EXPECT_EQ(tracker.track(tracker.image), FACE_ERROR_INVALID_MODEL);
    EXPECT_TRUE(tracker.model.contents() == blob);
  }
}

TEST(ShapeModel, MayHoldWhatDoesNoHarm) {
  const Edit edits[] = {
      [](auto& spec) { spec.landmarks[2].id = 67; },
      [](auto& spec) { spec.landmarks[2].id = -1; },
      [](auto& spec) { spec.landmarks.back().id = 40; },
      [](auto& spec) {
        spec.levels[0].modeVariances.values = {-1, kNaN};
      },
      [](auto& spec) { spec.levels[0].searchLength[40] = 255; },
      [](auto& spec) { spec.levels[0].searchLength[3] = 4; },
      [](auto& spec) {
        spec.levels[0].crossProfiles = {};
        spec.levels[0].crossSearch[40] = 1;
      },
  };
  for (const Edit& edit : edits) {
    TrackerSpec spec = drawnFaceTracker();
    edit(spec);
    Tracker tracker(320, 240, spec);
    EXPECT_EQ(tracker.fit(kFace), 0) << "case " << &edit - edits;
    EXPECT_TRUE(std::isfinite(tracker.state.faceWidth)) << "case " << &edit - edits;
  }
}

TEST(ShapeCalls, CheckTheirArgumentsInOrder) {
  Tracker tracker;
  ASSERT_EQ(tracker.fit(kFace), 0);
  const FaceShapeState before = tracker.state;
  FaceShapeState* state = &tracker.state;
  const uint8_t* pixels = tracker.image.data();
  const void* model = tracker.model.data();
  const FaceRecord face = kFace.record(tracker.image);
  std::array<FacePartPoint, 4> points = kFace.mainPoints();
  const auto fit = [&](int32_t width, int32_t count, FaceShapeState* out, float quality,
                       const void* blob, int32_t size) {
    return faceShapeFit(pixels, width, 240, 320, blob, out, quality, &face, points.data(), count,
                        tracker.work.data(), size);
  };
  const auto track = [&](const uint8_t* previous, float quality, const void* blob, int32_t size) {
    return faceShapeTrack(pixels, previous, 320, 240, 320, blob, quality, state,
                          tracker.work.data(), size);
  };
  EXPECT_EQ(fit(321, 5, nullptr, 0, nullptr, 0), FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(fit(320, 5, nullptr, 0, nullptr, 0), FACE_ERROR_INVALID_POINTS);
  EXPECT_EQ(fit(320, 4, nullptr, 40, nullptr, 0), FACE_ERROR_INVALID_ARGUMENT);
  for (const float quality : {39.9f, 100.1f, kNaN}) {
    EXPECT_EQ(fit(320, 4, state, quality, nullptr, 0), FACE_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(track(pixels, quality, nullptr, 0), FACE_ERROR_INVALID_ARGUMENT);
  }
  EXPECT_EQ(fit(320, 4, state, 100, nullptr, 0), FACE_ERROR_WORK_MEMORY);
  EXPECT_EQ(fit(320, 4, state, 40, nullptr, 1), FACE_ERROR_INVALID_MODEL);
  EXPECT_EQ(fit(320, 4, state, 40, model, kShapeBytes - 1), FACE_ERROR_WORK_MEMORY);
  EXPECT_EQ(track(nullptr, 40, nullptr, 0), FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(track(pixels, 40, nullptr, 0), FACE_ERROR_WORK_MEMORY);
  EXPECT_EQ(track(pixels, 40, nullptr, 1), FACE_ERROR_INVALID_MODEL);
  EXPECT_TRUE(sameBytes(*state, before));

  points[3].type = kPartNose;
  EXPECT_EQ(fit(320, 4, state, 40, model, kShapeBytes), FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(std::exchange(state->context.fitted, 1), 0);
  EXPECT_TRUE(sameBytes(*state, before));
}

TEST(ShapeFit, PullsAMisplacedShapeOntoTheFace) {
  for (const int32_t liveModes : {0, 2}) {
    for (const Position miss : {Position{3, 0}, {-3, 3}, {0, -4}, {4, 3}}) {
      SCOPED_TRACE(testing::Message() << liveModes << " modes, " << miss.x << ", " << miss.y);
      Tracker tracker(320, 240, drawnFaceTracker(liveModes));
      tracker.image = tracker.sceneOf(kFace);
      const DrawnFace guess = {{kFace.centre.x + miss.x, kFace.centre.y + miss.y}, kFace.size};
      ASSERT_EQ(tracker.fit(guess.record(tracker.image), guess.mainPoints()), 0);
      EXPECT_LT(tracker.meanError(kFace), 1);
    }
  }
}

TEST(ShapeFit, DescribesTheFace) {
  Tracker tracker;
  const DrawnFace face = {{150, 110}, 100, 0.2f};
  ASSERT_EQ(tracker.fit(face), 0);
  const FaceShapeState& state = tracker.state;
  EXPECT_EQ(state.reserved, 0);
  EXPECT_EQ(state.count, kPointCount);
  EXPECT_EQ(state.context.fitted, 1);
  const Position upperLip = {0, face.look.mouth.centre.y - 5.3f};
  const Position anchors[] = {face.look.rightEye.centre, face.look.leftEye.centre,
                              face.look.nose.centre, upperLip};
  for (int32_t i = 0; i < kShapeAnchorCount; ++i) {
    EXPECT_NEAR(state.anchorX[i] * 320, face.toImage(anchors[i]).x, 1.5);
    EXPECT_NEAR(state.anchorY[i] * 240, face.toImage(anchors[i]).y, 1.5);
  }
  EXPECT_NEAR(state.centerX * 320, 150, 2);
  EXPECT_NEAR(state.centerY * 240, 110, 2);
  EXPECT_NEAR(state.faceWidth * 320, 96, 4);  // the upper lip is above the mouth's centre
  EXPECT_FLOAT_EQ(state.faceHeight * 240, state.faceWidth * 320);
  EXPECT_NEAR(state.angles[0], 0.2, 0.03);
  EXPECT_EQ(state.context.referenceAngles[0], state.angles[0]);
  EXPECT_EQ(state.context.referenceWidth, state.faceWidth);

  tracker.minQuality = state.quality + 0.01f;
  EXPECT_EQ(tracker.fit(face), FACE_ERROR_SHAPE_LOST);
  EXPECT_EQ(state.context.fitted, 0);
  EXPECT_LT(tracker.meanError(face), 1);
}

TEST(ShapeFit, FitsAFaceWhereverItIsInTheImage) {
  Tracker tracker(640, 480);
  for (const Position centre : {Position{100, 100}, {300, 220}, {540, 380}}) {
    const DrawnFace face = {centre, 100, -0.3f};
    ASSERT_EQ(tracker.fit(face), 0);
    EXPECT_LT(tracker.meanError(face), 1) << centre.x;
  }
}

TEST(ShapeFit, MarksPointsBeyondTheEdgeAsLost) {
  Tracker tracker;
  const DrawnFace face = {{285, 120}, 100};
  ASSERT_EQ(tracker.fit(face), 0);
  EXPECT_EQ(tracker.state.lost[0], 1);
  EXPECT_EQ(tracker.state.lost[12], 0);
}

TEST(ShapeFit, ReportsShapesThatCannotBeFitted) {
  const struct {
    DrawnFace face;
    int32_t expected;
  } cases[] = {
      {{{160, 120}, 14}, FACE_ERROR_SHAPE_LOST},
      {{{160, 120}, 16000}, FACE_ERROR_SHAPE_LOST},
      {{{kNaN, 120}, 100}, FACE_ERROR_SHAPE_LOST},
      {{{1e30f, 120}, 100}, FACE_ERROR_SHAPE_LOST},
      {{{-500, -500}, 100}, FACE_ERROR_SHAPE_LOST},
      {{{600, 120}, 100}, FACE_ERROR_INVALID_ARGUMENT},
      {{{160, 600}, 100}, FACE_ERROR_INVALID_ARGUMENT},
  };
  Tracker tracker;
  tracker.image = tracker.sceneOf(kFace);
  for (const auto& [face, expected] : cases) {
    EXPECT_EQ(tracker.fit(face.record(tracker.image), kFace.mainPoints()), expected)
        << face.centre.x << ", " << face.centre.y << ", " << face.size;
  }
}

TEST(ShapeFit, StoresAShapeLostInItsLevelsInFractions) {
  Tracker tracker;  // its image is black, so the coarse level fails
  EXPECT_EQ(tracker.fit(kFace.record(tracker.image), kFace.mainPoints()), FACE_ERROR_SHAPE_LOST);
  EXPECT_LT(tracker.meanError(kFace), 0.02f * kFace.size);
}

// A shape narrower than 12.8 pixels is not refitted: the state holds it as it was placed, with the
// groups on the points in the order passed and the outline in the frame that the types give.
TEST(ShapeFit, HoldsAShapeTooSmallToFitAsPlacedInPixels) {
  const DrawnFace face = {{160, 120}, 14};
  const auto [rightEye, leftEye, nose, mouth] = face.mainPoints();
  for (const bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "eyes swapped" : "in order");
    Tracker tracker;
    const FaceShapeState before = tracker.state;
    const std::array passed = swapped ? std::array{leftEye, rightEye, nose, mouth}
                                      : std::array{rightEye, leftEye, nose, mouth};
    EXPECT_EQ(tracker.fit(face.record(tracker.image), passed), FACE_ERROR_SHAPE_LOST);

    FaceShapeState expected = withPointsOf(before, tracker.state);
    expected.reserved = 0;
    expected.count = kPointCount;
    expected.context.fitted = 0;
    EXPECT_TRUE(sameBytes(tracker.state, expected));
    const auto expectAt = [](Position held, Position drawn, float tolerance) {
      EXPECT_NEAR(held.x, drawn.x, tolerance);
      EXPECT_NEAR(held.y, drawn.y, tolerance);
    };
    const Position& rightEyeTarget = swapped ? face.look.leftEye.centre : face.look.rightEye.centre;
    const Position& leftEyeTarget = swapped ? face.look.rightEye.centre : face.look.leftEye.centre;
    expectAt(tracker.centroidOfIds(21, 28), face.toImage(rightEyeTarget), 1e-3f);
    expectAt(tracker.centroidOfIds(13, 20), face.toImage(leftEyeTarget), 1e-3f);
    expectAt({tracker.state.x[0], tracker.state.y[0]},
             face.toImage(tracker.spec.landmarks[0].position), 0.02f);
  }
}

// Plain ellipses show no motion along their outlines, so this face has a grain that moves with it.
Image grainyScene(int32_t width, int32_t height, const DrawnFace& face) {
  Image image(width, height, 90);
  drawFace(image, face);
  const auto reach = static_cast<int32_t>(0.65f * face.size);
  const float pace = 50 / face.size;
  const Position axis = {pace * std::cos(face.roll), pace * std::sin(face.roll)};
  for (int32_t y = int32_t(face.centre.y) - reach; y < int32_t(face.centre.y) + reach; ++y) {
    for (int32_t x = int32_t(face.centre.x) - reach; x < int32_t(face.centre.x) + reach; ++x) {
      const Position at = {x - face.centre.x, y - face.centre.y};
      const float grain =
          std::sin(axis.x * at.x - axis.y * at.y) + std::sin(axis.y * at.x + axis.x * at.y);
      image.at(x, y) += std::lround(10 * grain);
    }
  }
  return image;
}

TEST(ShapeTrack, FollowsAMovingTurningFaceUntilItIsGone) {
  constexpr int32_t kFrames = 60;
  for (const auto& [width, height] : {std::pair{239, 180}, {640, 480}}) {
    SCOPED_TRACE(width);
    const float size = std::min(0.45f * height, 150.0f);
    const auto faceAt = [size, middle = Position{width / 2.0f, height / 2.0f}](int32_t frame) {
      const float phase = 0.1f * frame;
      return DrawnFace{{middle.x + 0.1f * size * std::sin(phase), middle.y + 0.2f * frame},
                       size,
                       0.3f * std::sin(0.7f * phase)};
    };
    Tracker tracker(width, height);
    tracker.image = grainyScene(width, height, faceAt(0));
    ASSERT_EQ(tracker.fit(faceAt(0).record(tracker.image), faceAt(0).mainPoints()), 0);
    int32_t fullRefits = 0;
    for (int32_t frame = 1; frame <= kFrames; ++frame) {
      const FaceShapeState before = tracker.state;
      ASSERT_EQ(tracker.track(grainyScene(width, height, faceAt(frame))), 0) << frame;
      ASSERT_LT(tracker.meanError(faceAt(frame)), 0.03f * size) << frame;
      const bool full =
          tracker.state.context.referenceAngles[0] != before.context.referenceAngles[0];
      EXPECT_EQ(tracker.state.quality != before.quality, full) << frame;
      fullRefits += full ? 1 : 0;
    }
    EXPECT_GT(fullRefits, 0);
    EXPECT_LT(fullRefits, kFrames / 2);
    EXPECT_EQ(tracker.track(Image(width, height)), FACE_ERROR_SHAPE_LOST);
  }
}

TEST(ShapeTrack, SearchesTheImageAfterAFastMove) {
  for (const auto& [step, searches] : {std::pair{3.0f, false}, {9.0f, true}}) {
    Tracker tracker;
    ASSERT_EQ(tracker.fit(kFace), 0);
    std::ranges::fill(tracker.state.lost, 0);
    tracker.state.quality = 100;
    const DrawnFace moved = {{kFace.centre.x + step, kFace.centre.y}, kFace.size};
    Image flat(320, 240, 90);
    tracker.image = flat;
    drawFace(tracker.image, kFace);
    drawFace(flat, moved);
    ASSERT_EQ(tracker.track(flat), 0);
    EXPECT_EQ(tracker.state.quality != 100, searches);
    EXPECT_LT(tracker.meanError(moved), 1.5);
  }
}

TEST(ShapeTrack, SurvivesAStateThatMakesNoSense) {
  Tracker tracker;
  ASSERT_EQ(tracker.fit(kFace), 0);
  const FaceShapeState fitted = tracker.state;
  // Such a shape cannot be refitted, so the state keeps the flowed points, in pixels, and the rest
  // as the pose comparison left it.
  for (const float wild : {kNaN, std::numeric_limits<float>::infinity(), -1e30f}) {
    tracker.state = fitted;
    tracker.state.x[20] = wild;
    FaceShapeState expected = tracker.state;
    EXPECT_EQ(tracker.track(tracker.image), FACE_ERROR_SHAPE_LOST);
    expected.context.poseChanged = tracker.state.context.poseChanged;
    EXPECT_TRUE(sameBytes(tracker.state, withPointsOf(expected, tracker.state)));
    EXPECT_NEAR(tracker.state.x[21], 320 * fitted.x[21], 0.05);
    EXPECT_NEAR(tracker.state.y[21], 240 * fitted.y[21], 0.05);
  }
  tracker.state = fitted;
  tracker.state.centerX = 3;
  const FaceShapeState outside = tracker.state;
  EXPECT_EQ(tracker.track(tracker.image), FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_TRUE(sameBytes(tracker.state, outside));
}

// The small sizes fail at the patches, at the pyramids and at the refit.
TEST(ShapeTrack, ForgetsOldMemoryAndFailedAttempts) {
  Tracker clean(320, 240, drawnFaceTracker(), 0);
  Tracker retried(320, 240, drawnFaceTracker(), 0xff);
  const DrawnFace face = {{160, 200}, 100};  // some of its profiles cannot be learnt
  const Image next = clean.sceneOf({{168, 193}, 100});
  ASSERT_EQ(clean.fit(face), 0);
  ASSERT_EQ(clean.track(next), 0);

  retried.workSize = 60000;
  EXPECT_EQ(retried.fit(face), FACE_ERROR_WORK_MEMORY);
  retried.workSize = retried.work.size();
  ASSERT_EQ(retried.fit(face), 0);
  const FaceShapeState fitted = retried.state;
  const OddBuffer fullWork = retried.work;
  for (const int32_t size : {kShapeBytes, 13000, 60000}) {
    retried.work = OddBuffer(size);
    retried.workSize = size;
    EXPECT_EQ(retried.track(next), FACE_ERROR_WORK_MEMORY);
    EXPECT_TRUE(sameBytes(retried.state, fitted));
  }
  retried.work = fullWork;
  retried.workSize = fullWork.size();
  ASSERT_EQ(retried.track(next), 0);
  for (int32_t i = 0; i < kPointCount; ++i) {
    EXPECT_EQ(retried.state.x[i], clean.state.x[i]);
    EXPECT_EQ(retried.state.y[i], clean.state.y[i]);
  }
  EXPECT_EQ(retried.state.quality, clean.state.quality);
}

}  // namespace
}  // namespace qev::face::test
