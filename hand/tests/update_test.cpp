// The stages of a hand's update, with the settings that no exported function reaches.
#include <numbers>
#include <random>

#include "literal_tracker.h"
#include "stages/colour.h"
#include "stages/confidence.h"
#include "stages/cues.h"
#include "stages/motion.h"
#include "stages/position.h"
#include "stages/sample_arrays.h"
#include "stages/shape.h"
#include "tracker_fixture.h"

namespace qev::hand::test {
namespace {

using ::testing::_;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FieldsAre;

// Feeds each stage of a hand's update with small inputs and compares what comes out with numbers
// worked out by hand or with a plain reference implementation. Motion tests go through makeGrid,
// which stores samples row by row, and through estimate, which wraps the arrays in pointers for
// the stage under test. The other tests mostly set fields of a track directly, so that one stage
// can be checked without running the ones before it. The expected values therefore pin down
// thresholds, slopes and tie rules that are easy to shift by accident.
template <typename Visit>
LiteralGrid makeGrid(int columns, int rows, int extentX, int extentY, Visit addSample) {
  LiteralGrid grid;
  std::tie(grid.columns, grid.rows) = std::pair(columns, rows);
  std::tie(grid.extentX, grid.extentY) = std::pair(extentX, extentY);
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const auto [x, y, previousLuma, luma, weight] = addSample(column, row);
      grid.x.push_back(x);
      grid.y.push_back(y);
      grid.previousLuma.push_back(previousLuma);
      grid.luma.push_back(luma);
      grid.weight.push_back(weight);
    }
  }
  return grid;
}

// The result points into the vectors of `motion`, so they must outlive it and must not be resized
// while it is in use.
MotionField viewOf(LiteralMotion& motion) {
  return {motion.x.data(), motion.y.data(), motion.confidenceX.data(), motion.confidenceY.data()};
}

class HandUpdate : public TrackerFixture {
 protected:
  LiteralMotion estimate(LiteralGrid grid) {
    // NaN equals nothing, itself included, so a sample that estimateMotion leaves unwritten cannot
    // match an expected value.
    const Floats unwritten(grid.x.size(), kNan);
    LiteralMotion motion = {unwritten, unwritten, unwritten, unwritten};
    const SamplePositions positions = {grid.x.data(), grid.y.data()};
    estimateMotion(tracker, viewOf(motion), grid.weight.data(),
                   {positions, grid.previousLuma.data()}, {positions, grid.luma.data()},
                   {grid.extentX, grid.extentY, grid.columns, grid.rows});
    return motion;
  }

  // Its samples are 10 pixels apart. Small noise makes for gradients and changes of 0.
  LiteralGrid randomGrid(int left, int top) {
    // The low setting draws luma from 0 to 3, where neighbours and frames are often equal; the
    // high one covers the full byte range.
    const int noise = between(0, 1) == 0 ? 3 : 255;
    const auto sample = [&](int column, int row) {
      return std::tuple(left + 10 * column, top + 10 * row, between(0, noise), between(0, noise),
                        between(0, 10) / 10.0f);
    };
    return makeGrid(between(1, 20), between(1, 20), between(0, 13), between(0, 13), sample);
  }

  int between(int low, int high) { return std::uniform_int_distribution(low, high)(random); }

  void setMovingFrames(HandTrack& track, int frames) {
    for (track.resetMovingFrames(); track.getMovingFrames() < frames;) {
      track.incrementMovingFrames();
    }
  }

  // A fixture is built anew for each test, so each starts from the same seed and a failing round
  // comes back when the same build is run again.
  std::mt19937 random{1};
};

TEST_F(HandUpdate, MotionOfARamp) {
  // A slope of 12 that brightens by 36 has moved three steps to the left.
  const LiteralMotion motion = estimate(makeGrid(9, 9, 4, 2, [](int column, int row) {
    return std::tuple(column, row, 12 * column, 12 * column + 36, 0.5f);
  }));
  EXPECT_THAT(motion.x, Each(-3.0f));
  EXPECT_THAT(motion.confidenceX, Each(0.125f));  // one row of strength 5, over 5 * 2 * 2, by 0.5
  EXPECT_THAT(motion.y, Each(0.0f));
  EXPECT_THAT(motion.confidenceY, Each(0.0f));
}

TEST_F(HandUpdate, MotionAgreesWithTheLiteralRules) {
  for (int round = 0; round < 200; ++round) {
    // These corners put some grids partly or wholly outside the image, so the handling of its
    // edges is compared too.
    const LiteralGrid grid = randomGrid(between(-150, 660), between(-150, 420));
    LiteralMotion expected;
    estimateLiteralMotion(grid, expected);
    ASSERT_TRUE(estimate(grid) == expected) << "round " << round;
  }
}

// Swapping the positions, extents and grid sides must swap the two motion axes. Positions reach at
// most 100 + 190 = 290, short of both 640 and 400, so the unequal sides of the image cannot spoil
// the symmetry.
TEST_F(HandUpdate, TransposingSwapsTheAxes) {
  for (int round = 0; round < 20; ++round) {
    const LiteralGrid grid = randomGrid(between(-50, 100), between(-50, 100));
    // Maps a cell of the transposed grid to its sample in the original. With 3 columns and 2 rows,
    // the transposed cell in column 1, row 1 comes from 1 * 3 + 1 = 4.
    const auto sourceOf = [&](int column, int row) { return column * grid.columns + row; };
    const LiteralMotion motion = estimate(grid);
    const LiteralMotion swapped = estimate(
        makeGrid(grid.rows, grid.columns, grid.extentY, grid.extentX, [&](int column, int row) {
          const int i = sourceOf(column, row);
          return std::tuple(grid.y[i], grid.x[i], grid.previousLuma[i], grid.luma[i],
                            grid.weight[i]);
        }));
    for (int i = 0; i < grid.columns * grid.rows; ++i) {
      const int source = sourceOf(i % grid.rows, i / grid.rows);
      ASSERT_EQ(std::tie(swapped.x[i], swapped.confidenceX[i], swapped.y[i]),
                std::tie(motion.y[source], motion.confidenceY[source], motion.x[source]));
    }
  }
}

TEST_F(HandUpdate, WeightedMeans) {
  // The confidences can stay empty because meanMotion gets its weights as a separate argument.
  LiteralMotion motion = {{0.2f, 3.0f}, {-0.25f, 0.1f}, {}, {}};
  const float weights[] = {3.0f, 1.0f};
  const float noWeights[] = {0.0f, 0.0f};
  // Components of 0.2 and 0.1 count as 0 but keep their weight: x is 3 * 1 / 4 = 0.75 and y is
  // -0.25 * 3 / 4 = -0.1875.
  EXPECT_THAT(meanMotion(tracker, viewOf(motion), weights, 2), FieldsAre(0.75f, -0.1875f));
  EXPECT_THAT(meanMotion(tracker, viewOf(motion), noWeights, 2), FieldsAre(0, 0));

  const float values[] = {-2.0f, 8.0f};
  Vec2 mean;
  weightedMeans(&mean.x, &mean.y, weights, values, weights, 2);
  // With a total weight of 0 the outputs are left alone, so the means of the first call, (-6 + 8)
  // / 4 and (9 + 1) / 4, must still be there.
  weightedMeans(&mean.x, &mean.y, noWeights, values, weights, 2);
  EXPECT_THAT(mean, FieldsAre(0.5f, 2.5f));
  // Only the value 8 is positive. It alone makes the mean, and its weight of 1 out of 4 makes the
  // fraction below.
  EXPECT_EQ(positiveWeightedMean(values, weights, 2), 8.0f);
  EXPECT_EQ(positiveWeightFraction(values, weights, 2), 0.25f);
  EXPECT_EQ(positiveWeightedMean(nullptr, weights, 2), 0.0f);
  EXPECT_EQ(positiveWeightFraction(values, noWeights, 2), 0.0f);
}

TEST_F(HandUpdate, ColourWeights) {
  HandTrack& track = addGrid(100, 100, 6, 3);
  observeHand(tracker, track);
  // Against a border of 40, 40, 40: the hand, nearer to it, halfway, and nearer by its chroma.
  const uint8_t middleRow[] = {40, 200, 121, 120, 120, 40};
  // Written after observeHand, so that the weights are computed from these colours and not from
  // those of the image. The middle row of the 6 by 3 grid is samples 6 to 11.
  std::copy_n(middleRow, 6, buffers.colours.y + 6);
  buffers.colours.v[10] = 42;
  track.setReferenceColour(200, 40, 40);
  Floats weights(18);
  const auto weighMiddleRow = [&] {
    computeColourWeights(tracker, weights.data(), buffers.positions, buffers.colours, track);
    return Floats(&weights[6], &weights[12]);
  };
  // A luma of 121 is 79 from the hand and 81 from the border, so it wins. At 120 both are 80 away,
  // and a tie goes to the border; a v of 42 adds 2 to both sides and changes nothing.
  EXPECT_THAT(weighMiddleRow(), ElementsAre(0, 1, 1, 0, 0, 0));
  track.incrementAge();
  track.setReferenceColour(199, 40, 42);
  // This sample has the colour of the hand but now lies above the image, which gives it the low
  // weight all the same.
  buffers.positions.y[7] = -1;
  // Once the hand has aged, the low weight is 0.2 instead of 0. By summed absolute differences,
  // the fourth sample is 79 + 2 = 81 from the hand and 80 from the border, so it loses, while the
  // fifth is 79 against 82 and wins.
  EXPECT_THAT(weighMiddleRow(), areNear({0.2f, 0.2f, 1, 0.2f, 1, 0.2f}));
}

TEST_F(HandUpdate, CueWeightsFollowTheSpeed) {
  EXPECT_THAT(computeCueWeights(tracker, {0.05f, 0}), areNear({1, 0, 0, 0}));
  // The speed is the length of the vector, here 0.35, whatever the signs of its components.
  EXPECT_THAT(computeCueWeights(tracker, {0.21f, -0.28f}), areNear({0.5f, 0.5f, 0, 0.48495f}));
  EXPECT_THAT(computeCueWeights(tracker, {0, 1}), areNear({0, 1, 0, 0.9699f}));

  // A weight of 2 that rises between speeds 1 and 2, holds until 3 and falls to 0 at 5. At 3.5
  // that gives 2 * (5 - 3.5) / 2 = 1.5.
  tracker.setCue(0, {2, 1, 2, 3, 5});
  // With its speed limits left at 0, a cue keeps its full weight at all six speeds.
  tracker.setCue(1, {.weight = 3});
  const float expected[] = {0, 1, 2, 1.5f, 0.5f, 0};
  for (int i = 0; i < 6; ++i) {
    EXPECT_THAT(computeCueWeights(tracker, {i + 0.5f, 0}), ElementsAre(expected[i], 3, _, _));
  }
}

TEST_F(HandUpdate, MagnitudeAndDirectionMaps) {
  HandTrack& track = addGrid(100, 100, 4, 1);
  Floats map(4);
  LiteralMotion motion = {{3, 0.01f, -20, -1}, {8, 8, -1, 0}, {1, 1, 0.5f, 1}, {1, 1, 0.5f, 1}};
  track.setSearchExtentX(8);
  track.setSearchExtentY(4);
  motionMagnitudeCue(tracker, track, map.data(), viewOf(motion));
  // Each value is the geometric mean of the two axes' shares of the search extent, times the
  // confidence. A component is raised to at least 0.05 and a share is capped at 1, so the third
  // sample gives sqrt(1 * 1 / 4) * 0.5 = 0.25.
  EXPECT_THAT(
      map, areNear({std::sqrt(3 / 8.0f), std::sqrt(0.05f / 8), 0.25f, std::sqrt(0.05f / 4 / 8)}));
  track.setSearchExtentY(0);
  motionMagnitudeCue(tracker, track, map.data(), viewOf(motion));
  EXPECT_THAT(map, Each(0));

  // The third sample is atan(1 / 20) = 2.8624 degrees off, across the jump from pi to -pi.
  motionDirectionCue(tracker, track, map.data(), viewOf(motion), {-2, 0});
  EXPECT_THAT(map, areNear({0, 0, (15 - 2.8624f) / 15 * 0.5f, 1}));
  // A hand without motion has no direction to agree with, so the whole map is 0.
  motionDirectionCue(tracker, track, map.data(), viewOf(motion), {0, 0});
  EXPECT_THAT(map, Each(0));
}

TEST_F(HandUpdate, DepthMap) {
  // With this field of view, the image is 2,000 units across at a depth of 1,000.
  tracker.setFieldOfViewX(std::numbers::pi_v<float> / 2);
  tracker.setFieldOfViewY(std::numbers::pi_v<float> / 2);
  const HandTrackerHandHint anchor = {0.5f, 0.5f, 0, 0, 1000};
  struct {
    int32_t x, y;
    float depth, expected;
  } cases[] = {
      {320, 200, 1000, 0}, {416, 390, 1000, 0.0060105f},
      {608, 390, 1000, 1}, {320, 20, 1000, 1},
      {320, 380, 1000, 0}, {656, 200, 1000, 0.5f},
      {700, 200, 1000, 0}, {320, 200, 200, 1},
      {320, 200, 1800, 0}, {320, 200, 1640, 0.512f * 0.44f},
      {608, 200, -5, 0},
  };
  const HandTrack& track = addGrid(100, 100, 1, 1);
  float value = 0;
  for (auto& c : cases) {
    depthCue(tracker, track, &value, &c.depth, {&c.x, &c.y}, anchor);
    EXPECT_NEAR(value, c.expected, 1e-5f) << "case " << &c - cases;
  }
  // Without depth samples the map is filled with ones before the positions, null here, are read.
  depthCue(tracker, track, &value, nullptr, {}, anchor);
  EXPECT_EQ(value, 1);
}

TEST(HandCues, CombineByTheirWeights) {
  const float magnitude[] = {0.5f, 1};
  const float depth[] = {1, 0};
  const PerCue<const float*> maps = {nullptr, magnitude, nullptr, depth};
  Floats out(2);
  // Weights of cues without a map do not count, not even the 9. Each other cue contributes 1 -
  // weight / trust * (1 - value), so with a trust of 0.5 the second sample gets 1 - 0.48495 / 0.5
  // = 0.0301.
  EXPECT_EQ(combineCues(out.data(), maps, {0.5f, 0.5f, 9, 0.48495f}, 2), 0.5f);
  EXPECT_THAT(out, areNear({0.5f, 0.0301f}));
  // No trust at all gives ones instead of a division by 0.
  EXPECT_EQ(combineCues(out.data(), maps, {1, 0, 9, 0}, 2), 0);
  EXPECT_THAT(out, Each(1));
}

TEST_F(HandUpdate, TheDirectionCueTakesPartOnceItHasAWeight) {
  tracker.setCue(kDirectionCue, {.weight = 1});
  tracker.setMaxAngle(0);  // a map of zeros
  const Frame before = {{200, 200}};
  const Frame after = {{204, 200}};
  tracker.setImage(before.data());
  HandTrack& track = addHand(200, 200, 88, 88);
  tracker.processImage(after.data());
  tracker.updateAllTracks();
  // Guards the check below: a still hand skips the cues, and its cue likelihood would keep the
  // colour weights copied at seeding.
  EXPECT_FALSE(track.getStill());
  EXPECT_THAT(Floats(track.getCueLikelihood(), track.getCueLikelihood() + track.getSampleCount()),
              Each(0));
}

TEST_F(HandUpdate, TheSpreadIsJudgedAgainstThatOfFrame25) {
  HandTrack& track = addGrid(100, 100, 5, 3);
  Floats corners(15);
  // Opposite corners of the 5 by 3 grid lie 2 columns and 1 row from their mean, which gives the
  // spreads of 2 and 1 expected below.
  corners[0] = corners[14] = 1;
  setMovingFrames(track, 24);
  updateSpread(tracker, track, corners.data());
  EXPECT_EQ(track.getReferenceSpreadX(), 0);
  setMovingFrames(track, 25);
  updateSpread(tracker, track, corners.data());
  // Weights of 0 must not overwrite the reference that was just taken.
  updateSpread(tracker, track, Floats(15).data());
  EXPECT_EQ(track.getReferenceSpreadX(), 2);
  EXPECT_EQ(track.getReferenceSpreadY(), 1);

  Floats confidences;
  track.incrementMovingFrames();
  // The Y reference is 1, so these are also the ratios. 0.6 lies halfway between 0.2, which scores
  // 0, and 1, which scores 1.
  for (const float spread : {0.2f, 0.6f, 1.0f, 2.5f, 3.5f}) {
    track.setSpreadY(spread);
    confidences.push_back(spreadConfidence(tracker, track));
  }
  EXPECT_THAT(confidences, areNear({0, 0.5f, 1, 0.25f, 0}));
  // The Y spread is still 3.5, which scored 0 above; with the upper limit at 1 it no longer costs
  // anything.
  tracker.setSpreadHigh(1);
  EXPECT_EQ(spreadConfidence(tracker, track), 1);
}

TEST_F(HandUpdate, SizeCanFollowTheSpread) {
  HandTrack& track = addHand(320, 200, 80, 50);
  tracker.setSizeMode(SizeMode::kFromSpread);
  tracker.setAdaptWindow(true);
  track.setReferenceSpreadX(2);
  track.setSpreadX(3);
  track.setSpreadY(3);  // against a reference of 0
  const auto sizesAfter = [&](int movingFrames) {
    setMovingFrames(track, movingFrames);
    updateSize(tracker, track);
    return Floats{track.getWindowWidth(), track.getWindowHeight(), track.getWidth(),
                  track.getHeight()};
  };
  EXPECT_THAT(sizesAfter(25), areNear({80, 50, 0.125f, 0.125f}));
  tracker.setWindowScale(2);
  // The window grows by 3 / 2 to 120 in X only, since a reference of 0 gives no ratio for Y. The
  // reported width divides by the scale as well: 120 / (2 * 640) = 0.09375.
  EXPECT_THAT(sizesAfter(26), areNear({120, 50, 0.09375f, 0.0625f}));
}

TEST_F(HandUpdate, SmoothingActsAtMiddlingSpeeds) {
  HandTrack& track = addHand(320, 200, 20, 20);
  tracker.setMinSmoothing(0.2f);
  track.incrementAge();
  EXPECT_EQ(smoothingFactor(tracker, track, {0.3f, 0}, {1, 1}), 1);
  track.incrementAge();
  Floats factors;
  for (const float speed : {0.1f, 0.125f, 0.3f, 0.575f, 0.6f}) {
    // The Y motion and its divisor both carry the 4, so the speed is the plain number. At 0.125 a
    // quarter of the way down from 1 to 0.2 leaves 0.8.
    factors.push_back(smoothingFactor(tracker, track, {0, 4 * speed}, {1, 4}));
  }
  EXPECT_THAT(factors, areNear({1, 0.8f, 0.2f, 0.8f, 1}));

  moveHand(tracker, track, {0.4f, 0});
  EXPECT_NEAR(track.getCentreX() * 640, 320.4f, 1e-3f);
  // The reported position covers only 0.2 of the 0.4 pixels; after the fast move below, its factor
  // is 1 and it catches up with the centre.
  EXPECT_NEAR(track.getReportedX() * 640, 320.08f, 1e-3f);
  moveHand(tracker, track, {5, 0});
  EXPECT_NEAR(track.getReportedX() * 640, 325.4f, 1e-3f);
}

TEST_F(HandUpdate, ConfidenceFallsAsTheWindowLeavesTheImage) {
  const struct {
    float left, top, side, threshold, confidence;
  } cases[] = {
      {0, 320, 80, 0.75f, 1}, {-10, 0, 80, 0.75f, 0.5f}, {-5, 330, 80, 0.75f, 0.5f},
      {-40, 0, 80, 0.75f, 0}, {600, 0, 80, 0, 0.5f},     {-100, 0, 80, 0, 0},
      {0, 400, 80, 0, 0},     {0, 0, 401, 0, 0},         {0, 0, 80, 1, 1},
      {-1, 0, 80, 1, 0},
  };
  HandTrack& track = addHand(320, 200, 20, 20);
  for (const auto& c : cases) {
    // Half a pixel away from 0 keeps float rounding from crossing a whole pixel: -10.5 still
    // truncates to -10.
    const auto midPixel = [](float edge) { return edge + std::copysign(0.5f, edge); };
    track.setCentreX((midPixel(c.left) + c.side / 2) / 640);
    track.setCentreY((midPixel(c.top) + c.side / 2) / 400);
    track.setWindowWidth(c.side);
    track.setWindowHeight(c.side);
    tracker.setVisibilityThreshold(c.threshold);
    EXPECT_EQ(visibilityConfidence(tracker, track), c.confidence) << "case " << &c - cases;
  }
}

}  // namespace
}  // namespace qev::hand::test
