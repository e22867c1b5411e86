// The grid, and what is read at its samples.
#include <numeric>

#include "diagnostics.h"
#include "resampling.h"
#include "stages/colour.h"
#include "stages/grid.h"
#include "tracker_fixture.h"

namespace qev::hand::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;

class HandSampling : public TrackerFixture {
 protected:
  static Floats valuesOf(const HandTrack& track, const float* array) {
    return {array, array + track.getSampleCount()};
  }
};

TEST_F(HandSampling, TheGridFillsTheWindow) {
  const struct {
    float width, height, step;
    int32_t columns, rows;
  } cases[] = {
      {100, 60, 2.3047f, 43, 26},      {200, 100, 4.2112f, 48, 24}, {1408, 880, 33.115f, 43, 27},
      {20, 10, 1.0f, 20, 10},          {1.5f, 900, 1.0f, 1, 900},   {0, 50, 1.0f, 0, 50},
      {1e6f, 1e6f, 29725.55f, 34, 34},
  };
  HandTrack& track = addHand(320, 200, 10, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    track.setWindowWidth(c.width);
    track.setWindowHeight(c.height);
    ASSERT_TRUE(tracker.setupGrid(track));
    EXPECT_NEAR(track.getStepX(), c.step, c.step * 1e-4f);
    EXPECT_EQ(track.getColumns(), c.columns);
    EXPECT_EQ(track.getRows(), c.rows);
    EXPECT_EQ(track.getSampleCount(), c.columns * c.rows);
  }
  track.setWindowWidth(1201);
  track.setWindowHeight(1);
  EXPECT_FALSE(tracker.setupGrid(track));
  EXPECT_EQ(track.getSampleCount(), 34 * 34);
}

TEST_F(HandSampling, PositionsRoundHalvesAwayFromZero) {
  HandTrack& track = addHand(0, 200, 5, 1.25f);
  sampleGrid(tracker, track, buffers.positions);
  EXPECT_THAT(std::vector(buffers.positions.x, buffers.positions.x + 5),
              ElementsAre(-3, -2, -1, 1, 2));
  EXPECT_EQ(buffers.positions.y[4], 199);
}

TEST(HandPixelFormats, ReadTheRightBytes) {
  using enum PixelFormat;
  // Each byte of the image holds its own offset plus 1, and there is no byte to spare.
  const struct {
    PixelFormat format;
    int32_t width, height, pitch, size, x, y;
    std::array<int, 3> offsets;
  } cases[] = {
      {kLuma, 6, 4, 0, 24, 5, 3, {23, 23, 23}},
      {kLuma, 6, 4, 8, 32, 5, 3, {29, 29, 29}},
      {kPacked444, 6, 4, 0, 72, 5, 3, {69, 70, 71}},
      {kPlanarFull, 6, 4, 99, 72, 5, 3, {23, 32, 56}},
      {kPacked422, 6, 4, 0, 48, 5, 0, {10, 9, 11}},
      {kPacked422, 6, 4, 16, 64, 2, 3, {52, 53, 55}},
      {kPlanar420, 6, 4, 99, 36, 5, 3, {23, 29, 35}},
      // Odd sizes.
      {kPacked422, 5, 2, 0, 20, 4, 1, {18, 19, 17}},
      {kPacked422, 5, 2, 11, 22, 4, 1, {19, 20, 18}},
      {kPacked422, 5, 2, 12, 24, 4, 1, {20, 21, 23}},
      {kPlanar420, 5, 5, 0, 33, 4, 4, {24, 28, 32}},
      {kPlanar420, 1, 1, 0, 1, 0, 0, {0, -1, -1}},
      // Outside.
      {kPacked422, 6, 4, 0, 48, -1, 0, {-1, -1, -1}},
      {kPacked422, 6, 4, 0, 48, 6, 0, {-1, -1, -1}},
      {kPacked422, 6, 4, 0, 48, 0, -1, {-1, -1, -1}},
      {kPacked422, 6, 4, 0, 48, 0, 4, {-1, -1, -1}},
  };
  WorkBlock memory(HandTrackerContext::getBufferSize(1));
  HandTrackerContext context;
  context.setSamplesPerHand(1);
  for (const auto& c : cases) {
    std::vector<uint8_t> image(c.size);
    std::iota(image.begin(), image.end(), 1);
    context.setPixelFormat(c.format);
    ASSERT_TRUE(context.setupBuffers(c.width, c.height, c.pitch, memory.data()));
    context.configureSampler(PixelFormat{5}, 1, 1, 1);  // must change nothing
    context.setImage(image.data());

    int32_t x = c.x;
    int32_t y = c.y;
    uint8_t luma, u, v;
    fetchSamples(context, {&luma, &u, &v}, {&x, &y}, 1);
    EXPECT_EQ((std::array{luma - 1, u - 1, v - 1}), c.offsets) << "case " << &c - cases;
  }
}

TEST_F(HandSampling, DepthIsStretchedOverItsPlacement) {
  // Two by two cells of 2 x 1 pixels, over x in [160, 164) and y in [100, 102).
  const int16_t samples[] = {10, -5, 99, 30, 40};
  HandTrackerDepthImage depth = {samples, 2, 2, 3, 0.25f, 0.25f, 164.0f / 640, 102.0f / 400};
  const HandTrack& track = addGrid(159, 100, 6, 3);
  game.setDepth(0, depth);
  EXPECT_THAT(valuesOf(track, track.getDepthSamples()), ElementsAre(0, 10, 10, -5, -5, 0,  //
                                                                    0, 30, 30, 40, 40, 0,  //
                                                                    0, 0, 0, 0, 0, 0));
  depth.x1 = depth.x0;
  game.setDepth(0, depth);
  EXPECT_THAT(valuesOf(track, track.getDepthSamples()), Each(0));
}

TEST_F(HandSampling, DepthAtTheFarEdgeStaysInTheBuffer) {
  // The placement ends a hair beyond the sample, and the division rounds up to a whole image.
  constexpr int kEdge = 255;
  const HandTrack& track = addGrid(kEdge, kEdge, 1, 1);
  const float x1 = std::nextafter(kEdge / 640.0f, 1.0f);
  const float y1 = std::nextafter(kEdge / 400.0f, 1.0f);
  int overshoots = 0;
  for (uint32_t side = 1; side <= 64; ++side) {
    overshoots += kEdge / (640 * x1 / side) >= side;
    std::vector<int16_t> samples(side * side);
    samples.back() = 7;
    game.setDepth(0, {samples.data(), side, side, side, 0.0f, 0.0f, x1, y1});
    EXPECT_EQ(track.getDepthSamples()[0], 7) << side;
  }
  EXPECT_GT(overshoots, 0);
}

TEST_F(HandSampling, APriorAppliesToOneUpdate) {
  const float map[] = {0.5f, 0.0f};
  const PriorRecord prior = {map, 2, 1, 0.25f, 0.25f, 4.0f / 640, 1.0f / 400};
  HandTrack& track = addGrid(159, 100, 6, 2);
  ASSERT_EQ(setPriorMap(0, &prior, context), 0);
  EXPECT_THAT(valuesOf(track, track.getPrior()), ElementsAre(1, 0.5f, 0.5f, 0, 0, 1,  //
                                                             1, 1, 1, 1, 1, 1));
  track.incrementAge();
  tracker.updateTrack(track);
  EXPECT_THAT(Floats(track.getColourWeight(), track.getColourWeight() + 4),
              areNear({0.2f, 0.1f, 0.1f, 0.0f}));
  EXPECT_THAT(valuesOf(track, track.getPrior()), Each(1));

  for (const PriorRecord& bad : {PriorRecord{nullptr, 2, 1, 0, 0, 1, 1},
                                 {map, 0, 1, 0, 0, 1, 1},
                                 {map, 2, -1, 0, 0, 1, 1}}) {
    EXPECT_EQ(setPriorMap(0, &bad, context), HAND_TRACKER_ERROR);
  }
  EXPECT_EQ(setPriorMap(0, nullptr, context), HAND_TRACKER_ERROR);
  EXPECT_EQ(setPriorMap(0, &prior, nullptr), HAND_TRACKER_ERROR);
  EXPECT_EQ(setPriorMap(1, &prior, context), HAND_TRACKER_ERROR);
  track.setSampleCapacity(11);
  EXPECT_EQ(setPriorMap(0, &prior, context), HAND_TRACKER_ERROR);
}

TEST_F(HandSampling, TheDumpHoldsTheSamplesInsideTheImage) {
  const HandTrack& track = addGrid(638, 100, 4, 2);
  track.getCueLikelihood()[4] = 1;
  track.getLikelihood()[4] = 2;
  track.getColourWeight()[4] = 3;
  track.getDepthSamples()[4] = 4;
  int32_t count = 0;
  float x[5], y[5], cue[5], likelihood[5], colour[5], depth[5];
  int32_t index[5] = {};
  EXPECT_EQ(getHandSamples(0, 5, &count, x, y, index, cue, likelihood, colour, depth, context), 0);
  EXPECT_EQ(count, 4);
  EXPECT_THAT(index, ElementsAre(0, 1, 4, 5, 0));
  EXPECT_THAT((Floats{x[2], y[2], cue[2], likelihood[2], colour[2], depth[2]}),
              ElementsAre(638.0f / 640, 101.0f / 400, 1, 2, 3, 4));

  const auto dump = [&](uint32_t id, int32_t capacity, int32_t* outCount) {
    return getHandSamples(id, capacity, outCount, x, y, nullptr, nullptr, nullptr, nullptr, nullptr,
                          context);
  };
  EXPECT_EQ(dump(0, 4, &count), HAND_TRACKER_ERROR) << "the grid goes on outside the image";
  EXPECT_EQ(count, 4);
  EXPECT_EQ(dump(9, 5, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(dump(0, 0, &count), HAND_TRACKER_ERROR);
  EXPECT_EQ(dump(0, 5, nullptr), HAND_TRACKER_ERROR);
}

TEST(HandColourRamp, RunsThroughItsSegments) {
  const struct {
    float value, alpha;
    std::array<uint8_t, 3> colour;
  } cases[] = {
      {-1.0f, 1.0f, {0, 0, 0}},       {0.2f, 9.0f, {115, 0, 0}},   {0.5f, 1.0f, {255, 57, 0}},
      {0.5f, 0.0f, {255, 255, 0}},    {0.8f, 1.0f, {109, 255, 0}}, {0.9f, 1.0f, {100, 255, 100}},
      {0.97f, 0.5f, {191, 255, 255}}, {2.0f, 1.0f, {0, 255, 255}}, {kNan, 1.0f, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    std::array<uint8_t, 3> colour;
    EXPECT_EQ(valueToColour(&colour[0], &colour[1], &colour[2], c.value, c.alpha), 0);
    EXPECT_EQ(colour, c.colour) << c.value;
  }
}

}  // namespace
}  // namespace qev::hand::test
