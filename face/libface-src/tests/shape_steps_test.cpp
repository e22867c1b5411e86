// The steps of the shape tracker, each by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

#include "planes.h"
#include "shape_tracker/anchor_groups.h"
#include "shape_tracker/point_flow.h"
#include "shape_tracker/profiles.h"
#include "shape_tracker/refit.h"
#include "shape_tracker/shape_flow.h"
#include "shape_tracker/shape_params.h"
#include "support/odd_buffer.h"
#include "support/tracker_model.h"

namespace qev::face::test {
namespace {

// A tolerance of 0 asks for exact equality.
void expectNear(Point found, Point expected, float tolerance) {
  EXPECT_NEAR(found.x, expected.x, tolerance);
  EXPECT_NEAR(found.y, expected.y, tolerance);
}

// Waves that are level at the borders, where the flow repeats the outermost pixels.
Image smoothTexture(float wavelength, Point shift) {
  const float pace = 2 * std::numbers::pi_v<float> / wavelength;
  // Edges at 96 and 80 are whole multiples of 16, so with that wavelength and no shift a crest
  // lies on each border.
  Image image(97, 81, 0, 3);
  for (int32_t y = 0; y < image.height; ++y) {
    for (int32_t x = 0; x < image.width; ++x) {
      // Subtracting the shift here moves the picture by plus the shift, which is therefore the
      // displacement that tracking should find.
      const Point at = Point{float(x), float(y)} - shift;
      // Stays between 8 and 248, so the cast to a byte cannot overflow.
      const float grey = 128 + 60 * std::cos(pace * at.x) + 60 * std::cos(pace * at.y);
      image.at(x, y) = static_cast<uint8_t>(std::lround(grey));
    }
  }
  return image;
}

TEST(PointFlow, RecoversShiftsOfLessThanAPixelAlsoAtTheBorders) {
  const Image before = smoothTexture(16, {0, 0});
  for (const int32_t window : {7, 11}) {
    // The scratch memory depends on the window, so each size gets its own buffer.
    OddBuffer scratch(FlowTracker::scratchBytes(window));
    const FlowTracker tracker = {window, 5, 1e-5f, scratch.data()};
    for (const Point shift : {Point{0.3f, -0.6f}, {-0.8f, 0.25f}}) {
      const Image after = smoothTexture(16, shift);
      // The first point is well inside, the others close to one border each. At x = 2.5 even the
      // window of 7, which reaches 3 pixels to each side, extends past the left edge.
      for (const Point point : {Point{47, 37}, {2.5f, 37}, {47, 2.5f}, {94.5f, 37}, {47, 77}}) {
        SCOPED_TRACE(testing::Message() << window << " at " << point.x << ", " << point.y);
        const PointFlow flow = tracker.trackPoint(planeOf(before), planeOf(after), point, {0, 0});
        expectNear(flow.displacement, shift, 0.2f);
      }
    }
  }
}

TEST(PointFlow, ReachesFurtherOnAPyramid) {
  const Point shift = {7.4f, -5.7f};
  const Image before = smoothTexture(40, {0, 0});
  const Image after = smoothTexture(40, shift);
  // The bytes are for the second and third level only, since the first is the image itself. Each
  // side is halved and rounded up: 97 by 81, 49 by 41, 25 by 21.
  ASSERT_EQ(flowPyramidBytes(97, 81, 3), 49 * 41 + 25 * 21);
  OddBuffer first(flowPyramidBytes(97, 81, 3));
  OddBuffer second = first;
  OddBuffer scratch(FlowTracker::scratchBytes(9));
  const Point points[] = {{47, 37}, {31, 55}};
  PointFlow flows[2];
  // A window of 9 reaches 4 pixels, less than the shift of 7.4. On the third level that shift is
  // only 7.4 / 4 = 1.85 pixels, and the finer levels refine it.
  FlowTracker{9, 2, 0.001f, scratch.data()}.trackPoints(
      buildFlowPyramid(planeOf(before), 3, first.data()),
      buildFlowPyramid(planeOf(after), 3, second.data()), points, flows);
  expectNear(flows[0].displacement, shift, 0.1f);
  expectNear(flows[1].displacement, shift, 0.1f);
}

TEST(PointFlow, KeepsItsGuessOnAFlatImageAndDropsItOutside) {
  const Image flat(20, 20, 77);
  OddBuffer scratch(FlowTracker::scratchBytes(5));
  const auto track = [&](Point point, Point guess) {
    return FlowTracker{5, 2, 0.01f, scratch.data()}.trackPoint(planeOf(flat), planeOf(flat), point,
                                                               guess);
  };
  // Without any gradient there is nothing to correct, so the guess comes back exactly, with full
  // confidence.
  expectNear(track({9, 9}, {1.5f, -2}).displacement, {1.5f, -2}, 0);
  EXPECT_EQ(track({9, 9}, {1.5f, -2}).confidence, 1);
  // The point starts outside, and a guess that would bring it inside does not help: the
  // displacement falls back to zero. The same happens when the guess leads out of the image, even
  // by a distance far beyond the range of an integer.
  expectNear(track({-4, 9}, {8, 0}).displacement, {0, 0}, 0);
  expectNear(track({9, 9}, {0, 1e20f}).displacement, {0, 0}, 0);
  // 9 + 14 = 23 lies below the last of the 20 rows.
  EXPECT_EQ(track({9, 9}, {0, 14}).confidence, 0);
}

TEST(PointFlow, IsPlannedByImageAndFaceSize) {
  // Each entry is image width, face size in pixels, levels and window. A width of 168 gets the
  // smallest plan however large the face is, and a face size of 0 gets the largest window.
  // Otherwise the plan grows at 20, 40, 80 and 120 pixels, and the entries sit on both sides of
  // those limits.
  const std::tuple<int32_t, float, int32_t, int32_t> cases[] = {
      {168, 200, 1, 5}, {169, 0, 3, 11}, {640, 19, 2, 5},  {640, 20, 3, 5},   {640, 40, 3, 7},
      {640, 79, 3, 7},  {640, 80, 3, 9}, {640, 119, 3, 9}, {640, 120, 3, 11}, {640, 250, 3, 11}};
  for (const auto& [width, facePixels, levels, window] : cases) {
    // The face size is passed as a fraction of 256. Dividing by a power of two is exact, so sizes
    // right at a limit are not moved across it by rounding.
    const FlowPlan plan = chooseFlowPyramid(width, 256, facePixels / 256);
    EXPECT_EQ(std::pair(plan.levels, plan.window), std::pair(levels, window)) << facePixels;
  }
}

// A prepared model, and its mean shape at 0.4 pixel a unit in the middle of a black view.
struct Bench {
  explicit Bench(const TrackerSpec& spec = drawnFaceTracker())
      : blob(spec.toBlob()),
        set(prepared(blob)),
        records(set.level(0).getWorkSize()),
        shape(0.4f * LandmarkShape::copyShape(set.mean)) {
    shape.translate({64, 64});
  }

  // Takes the blob by reference because the set has to stay usable after the call; the Bench owns
  // the blob for as long as it uses the set.
  static const ShapeModelSet& prepared(OddBuffer& blob) {
    const ShapeModelSet* set = nullptr;
    EXPECT_EQ(prepareShapeModel(blob.data(), &set), 0);
    return *set;
  }

  LevelProfiles profiles() { return {set.level(0), 0, state.context}; }

  // The order of the first four matters: the set is prepared from the blob, and the records and
  // the shape are then made from the set.
  OddBuffer blob;
  const ShapeModelSet& set;
  OddBuffer records;
  LandmarkShape shape;
  Image view = {128, 128};
  FaceShapeState state = {};
  ShapeResiduals residuals = {};
};

TEST(LandmarkShape, WorksAsAVector) {
  const Bench bench;
  LandmarkShape ones = bench.shape;
  ones.fill(1);
  // 3 + 1 - 0.5 = 3.5 in each coordinate. allEqual() compares without tolerance, as the next line
  // shows.
  EXPECT_TRUE((3 * ones + ones - 0.5f * ones).allEqual(3.5f));
  EXPECT_FALSE(ones.allEqual(1.00001f));
  // The shape has 41 points, so 82 coordinates contribute 2 each.
  EXPECT_EQ(ones.dot(2 * ones), 164);
}

// Each group goes onto the point passed in its place, whatever that point's type; the frame, and
// with it the outline, follows the types.
TEST(Placement, MovesEachGroupWithThePointPassedForItAndLeavesTheRest) {
  TrackerSpec spec = drawnFaceTracker();
  const int32_t ids[] = {12, 39, 46, 67, 34, 33, 57, 63};
  for (size_t i = 0; i < std::size(ids); ++i) {
    spec.landmarks[i].id = ids[i];
    // These eight points all start at 0, so the place where one lands tells how far its group was
    // moved.
    spec.landmarks[i].position = {0, 0};
  }
  // The parts of the mean shape are off by amounts that tell them apart.
  const auto shift = [&spec](int32_t firstId, int32_t lastId, float amount) {
    for (int32_t id = firstId; id <= lastId; ++id) {
      // A part that lies too far left by the amount has to move right by the same amount to meet
      // its point.
      spec.landmarks[spec.pointOfId[id]].position.x -= amount;
    }
  };
  // Ids 21 to 28 follow the first passed point, 13 to 20 the second, 66 the third and 58 to 62 the
  // fourth. The last four test points, with ids 34, 33, 57 and 63, move along with these groups in
  // that order.
  shift(21, 28, 1);
  shift(13, 20, 2);
  shift(66, 66, 3);
  shift(58, 62, 4);
  const Bench bench(spec);
  const MainPoints points = {
      {-30.5f, kEyeLine}, {30.5f, kEyeLine}, {0, kEyeLine + 34}, {0, kEyeLine + 68}};
  // The eyes are 61 units apart. Swapping them adds 61 to the first group, 1 + 61 = 62, and takes
  // 61 from the second, 2 - 61 = -59. The first four test points stay at 0 both times, because the
  // frame does not depend on the order in which the points are passed.
  const struct {
    PassedPoints passed;
    float expected[std::size(ids)];
  } cases[] = {
      {{points.rightEye, points.leftEye, points.nose, points.mouth}, {0, 0, 0, 0, 1, 2, 3, 4}},
      {{points.leftEye, points.rightEye, points.nose, points.mouth}, {0, 0, 0, 0, 62, -59, 3, 4}},
  };
  for (const auto& [passed, expected] : cases) {
    SCOPED_TRACE(passed[0].x == points.rightEye.x ? "in order" : "eyes swapped");
    const LandmarkShape placed = placeMeanShape(bench.set, points, passed);
    for (int32_t i = 0; i < countOf(std::span(ids)); ++i) {
      EXPECT_NEAR(placed[i].x, expected[i], 1e-3) << "id " << ids[i];
    }
  }
}

TEST(Profiles, PointAwayFromTheContour) {
  Bench bench;
  const auto normalOf = [&](int32_t index, Point first, Point second, Point third) {
    // Only the first three points of the contour are replaced, so the neighbours of points 0 and 1
    // are known.
    std::ranges::copy(std::array{first, second, third}, bench.shape.points().begin());
    return profileDirection(bench.shape, index, ProfileAxis::kNormal);
  };
  // At the start of a contour only the next point counts: the direction (3, 4) / 5 = (0.6, 0.8),
  // turned by a right angle, gives (0.8, -0.6).
  expectNear(normalOf(0, {0, 0}, {3, 4}, {9, 9}), {0.8f, -0.6f}, 1e-6f);
  // Both sides count equally despite their lengths of 5 and 1: the unit directions (1, 0) and (0,
  // 1) add up to a diagonal, which is then turned.
  expectNear(normalOf(1, {0, 0}, {5, 0}, {5, 1}), {0.707107f, -0.707107f}, 1e-6f);
  // The contour doubles back here, so the two directions cancel, and a unit vector is still
  // expected.
  expectNear(normalOf(1, {0, 0}, {0, 2}, {0, 1}), {0, 1}, 0);
  // Points that coincide give a zero vector, not a division by zero.
  expectNear(normalOf(1, {1, 1}, {1, 1}, {1, 1}), {0, 0}, 0);
  // Point 40, the nose tip, has fixed axes that do not depend on its neighbours. Rows grow
  // downward, so (0, -1) points up.
  expectNear(profileDirection(bench.shape, 40, ProfileAxis::kNormal), {1, 0}, 0);
  expectNear(profileDirection(bench.shape, 40, ProfileAxis::kCross), {0, -1}, 0);
}

TEST(Profiles, AreSecondDifferencesWellInsideTheView) {
  Image image(12, 3);
  image.at(5, 1) = 100;
  std::array<float, 3> out = {};
  const auto sample = [&](const ConstPlane& view, float x) {
    return sampleProfile(view, {x, 1}, {1, 0}, -1, out);
  };
  ASSERT_TRUE(sample(planeOf(image), 5.25f));
  // Interpolation gives 0, 25, 75, 0 and 0 at x = 3.25 to 7.25. The middle three yield 0 - 50 + 75
  // = 25, 25 - 150 + 0 = -125 and 75 - 0 + 0 = 75.
  EXPECT_EQ(out, (std::array<float, 3>{25, -125, 75}));
  // Three second differences read from x - 2 to x + 2, and both ends must lie strictly between
  // columns 0 and 11. So 2.1 and 8.9 pass, while 2 and 9 do not.
  EXPECT_TRUE(sample(planeOf(image), 2.1f));
  EXPECT_FALSE(sample(planeOf(image), 2));
  EXPECT_TRUE(sample(planeOf(image), 8.9f));
  EXPECT_FALSE(sample(planeOf(image), 9));
  EXPECT_FALSE(sample(planeOf(image), std::nanf("")));
  // With only two rows, y = 1 is the last one and no longer counts as inside.
  EXPECT_FALSE(sample(planeOf(image).region(0, 0, 12, 2), 5));
}

// The nose tip searches to the right, and across that upward, for a bright dot.
TEST(Profiles, MoveAPointToItsBestWindow) {
  constexpr int32_t kTip = 40;
  const struct {
    std::vector<Point> dots;
    uint8_t normalize;
    uint8_t crossSearch;
    Point move;
    float residual;
  } cases[] = {
      {{{-2, 0}}, 0, 0, {-2, 0}, 0},
      {{{-2, 0}, {2, 0}}, 0, 0, {2, 0}, 0},     // the later of two
      {{{-2, 0}, {2, 0}}, 1, 0, {2, 0}, 0.5f},  // each has half of the whole
      {{}, 0, 0, {-2, 0}, kNoMatch},            // no window wins
      {{{1, 0}, {0, -3}}, 0, 1, {0, -3}, 0},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    TrackerSpec spec = drawnFaceTracker();
    TrackerSpec::Level& level = spec.levels[0];
    for (TrackerSpec::Matrix* matrix : {&level.profiles, &level.crossProfiles}) {
      // The second differences of a lone dot are in the ratio 1, -2, 1, and dividing by the sum of
      // their magnitudes, 4, gives this profile. A dot in the centre of the window therefore
      // matches with a residual of 0.
      std::ranges::copy(std::array{0.0f, 0.25f, -0.5f, 0.25f, 0.0f}, &matrix->values[5 * kTip]);
    }
    // These switches are indexed by id, 66 for the nose tip, whereas the profiles are indexed by
    // point, 40.
    level.normalize[66] = test.normalize;
    level.crossSearch[66] = test.crossSearch;
    Bench bench(spec);
    bench.shape[kTip] = {20, 20};
    for (const Point dot : test.dots) {
      bench.view.at(20 + int32_t(dot.x), 20 + int32_t(dot.y)) = 200;
    }
    const LandmarkShape moved =
        bench.profiles().searchProfiles(planeOf(bench.view), bench.shape, bench.residuals[0]);
    // The search moves in whole pixels, so the result has to be exact.
    expectNear(moved[kTip] - bench.shape[kTip], test.move, 0);
    EXPECT_EQ(bench.residuals[0][kTip], test.residual);
  }
}

TEST(Profiles, AreLearntFromTheFaceOrElseTakenFromTheModel) {
  TrackerSpec spec = drawnFaceTracker();
  spec.levels[0].crossProfiles = {};
  Bench bench(spec);
  bench.view = randomImage(128, 128);
  // Far outside the view, so no profile can be sampled for point 0 and the model's has to serve.
  bench.shape[0] = {-50, 64};
  float* learnt = bench.state.context.profiles;
  // The 7 marks values that learning does not touch.
  std::ranges::fill(bench.state.context.profiles, 7.0f);
  bench.profiles().learnProfiles(planeOf(bench.view), bench.shape);
  EXPECT_TRUE(std::equal(learnt, learnt + 5, spec.levels[0].profiles.values.begin()));
  // The cross profiles follow those of all 41 points, 5 values each. The model has none here, so
  // point 0, which cannot be sampled either, gets zeros.
  EXPECT_EQ(std::count(learnt + 5 * 41, learnt + 5 * 42, 0.0f), 5);
  // Two sets of 41 profiles with 5 values end at 10 * 41; nothing may be written from there on.
  EXPECT_EQ(learnt[10 * 41], 7);

  for (const uint8_t fitted : {0, 1}) {
    bench.state.context.fitted = fitted;
    bench.profiles().searchProfiles(planeOf(bench.view), bench.shape, bench.residuals[0]);
    EXPECT_EQ(bench.residuals[0][0], kNoMatch);
    // Once the state counts as fitted, the search compares with the learnt profiles. The view has
    // not changed since, so point 20 matches itself exactly; against the model's profile it does
    // not. Point 0 remains unmatched either way.
    EXPECT_EQ(bench.residuals[0][20] == 0, fitted == 1);
  }
}

TEST(ShapeParams, ExpressWhatTheModelCanUpToItsLimits) {
  const TrackerSpec spec = drawnFaceTracker();
  Bench bench(spec);
  const auto shapeWith = [&](float weight) {
    const TrackerSpec::Level& level = spec.levels[0];
    const auto value = [&](int32_t i) {
      // The mean plus a multiple of the first mode alone, so the estimate should find this weight
      // in the first place of weights().
      return level.mean.values[i] + weight * level.modes.values[i];
    };
    LandmarkShape shape = bench.shape;
    for (int32_t i = 0; i < shape.count(); ++i) {
      // The shape is also turned, scaled and moved, so the estimate has to separate the pose from
      // the weights.
      shape[i] = SimilarityTransform{0.04f, 0.03f, 70, 50}.apply({value(2 * i), value(2 * i + 1)});
    }
    return shape;
  };
  ShapeParams params(bench.set.level(0), bench.records.data());
  // Weights are limited to 180 in either direction: 120 is kept, 200 becomes 180 and -300 becomes
  // -180. The reconstruction is then compared with the shape of the limited weight, not with the
  // input.
  for (const auto& [weight, kept] : {std::pair{120.0f, 120.0f}, {200, 180}, {-300, -180}}) {
    ASSERT_TRUE(params.estimateParams(shapeWith(weight)));
    EXPECT_NEAR(params.weights()[0].get(), kept, 0.05);
    params.reconstruct(bench.shape);
    EXPECT_LT(distance(bench.shape[30], shapeWith(kept)[30]), 0.01);
  }

  LandmarkShape damaged = shapeWith(0);
  damaged[30].y += 40;
  // The mask names the points to leave out. Without point 30 the damage has no effect on the
  // weight, and with all points left out there is nothing to estimate from, so the call fails.
  ASSERT_TRUE(params.estimateParams(damaged, PointMask().set(30)));
  EXPECT_NEAR(params.weights()[0].get(), 0, 0.05);
  EXPECT_FALSE(params.estimateParams(damaged, PointMask().set()));

  params.initializeFromYaw(10);
  params.initializeFromYaw(-9);  // 400 is within 30 to 50 times this
  const std::vector<float> weights(params.weights().begin(), params.weights().end());
  EXPECT_EQ(weights, (std::vector<float>{0, 400, 0, 0, 0, 10, 5, 0, -5, 8, 0, 0, 0, 0, -5}));
}

TEST(LevelFit, LaysACrossedLowerLipOntoTheUpperOne) {
  for (const bool crossed : {false, true}) {
    TrackerSpec spec = drawnFaceTracker();
    if (crossed) {
      // Exchanging the points of one upper and one lower id puts the lower lip above the upper one
      // at that place.
      std::swap(spec.pointOfId[60], spec.pointOfId[64]);
    }
    Bench bench(spec);
    const LevelFit level = {bench.set.level(0), 0, planeOf(bench.view), RefitMode::light(),
                            bench.records.data()};
    ASSERT_TRUE(level.fit(bench.shape, bench.residuals, bench.state));
    for (const uint32_t id : kLowerLipIds) {
      // The upper partner of a lower lip point has an id smaller by 4. One crossed pair is enough
      // for every pair to be laid together exactly; otherwise none may coincide.
      EXPECT_EQ(distance(bench.shape.pointOfId(id), bench.shape.pointOfId(id - 4)) == 0, crossed);
    }
  }
}

TEST(Refit, JudgesByTheResidualsOfBothLevels) {
  // In each case the quality is 100 * (1 - mean / 2), but at least 0, where the mean is over the
  // matched residuals of both levels. For the second case that is 8 * (1.6 + 1.61) / 20 = 1.284,
  // hence 35.8. A mean of 3 would give -50 and is raised to 0.
  const struct {
    int32_t badPoints;  // of 10
    float fine;
    float coarse;
    float quality;
    int32_t flag;
    bool accepted;
  } cases[] = {
      {10, 1.6f, 1.6f, 20, 0, true},  {8, 1.6f, 1.61f, 35.8f, 1, true},
      {9, 2, 2, 10, 1, false},        {10, 3, 3, 0, 1, false},
      {8, kNoMatch, 0, 100, 0, true}, {10, 0, kNoMatch, 100, 0, false},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(&test - cases);
    ShapeResiduals residuals = {};
    // The other points keep a residual of 0, which counts as a perfect match and lowers the mean.
    std::fill_n(residuals[0].begin(), test.badPoints, test.fine);
    std::fill_n(residuals[1].begin(), test.badPoints, test.coarse);
    FaceShapeState state = {};
    // Quality alone does not decide: a level without a single match is refused even at a quality
    // of 100, while 8 unmatched points of 10 are still accepted.
    EXPECT_EQ(judgeFit(residuals, 10, state), test.accepted);
    EXPECT_NEAR(state.quality, test.quality, 1e-3);
    EXPECT_EQ(state.lost[0], test.flag);
  }
}

TEST(Refit, NoticesATurnOrAChangeOfSize) {
  // The first entry stays within the limits on every count. Each of the others breaks just one: a
  // pitch of 0.21 in the negative direction, a width 11 percent larger, or a height 10 percent
  // smaller.
  const std::tuple<float, float, float, bool> cases[] = {
      {0.2f, 1.09f, 0.92f, false}, {-0.21f, 1, 1, true}, {0, 1.11f, 1, true}, {0, 1, 0.9f, true}};
  FaceShapeState state = {};
  // The sizes are compared with these references, so 1 makes the values in the table plain ratios.
  // The reference angles stay at zero.
  state.context.referenceWidth = state.context.referenceHeight = 1;
  for (const auto& [pitch, width, height, changed] : cases) {
    state.angles[1] = pitch;
    state.faceWidth = width;
    state.faceHeight = height;
    EXPECT_EQ(comparePose(state), changed);
    EXPECT_EQ(state.context.poseChanged, changed ? 1 : 0);
  }
}

}  // namespace
}  // namespace qev::face::test
