// The work memory, the settings and the list of hands.
#include <bit>

#include "frame.h"
#include "numeric.h"
#include "tracker_fixture.h"

namespace qev::hand::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

TEST(HandNumeric, ConversionSaturatesAndRoundsHalvesOutward) {
  EXPECT_EQ(truncateToInt(-1.9f), -1);
  EXPECT_EQ(truncateToInt(0x1p31f), INT32_MAX);
  EXPECT_EQ(truncateToInt(-INFINITY), INT32_MIN);
  EXPECT_EQ(truncateToInt(kNan), 0);
  EXPECT_EQ(roundToInt(2.5f), 3);
  EXPECT_EQ(roundToInt(-2.5f), -3);
}

TEST(HandSettings, SettersBringValuesIntoRange) {
  using Settings = HandTrackerSettings;
  const struct {
    void (Settings::*set)(float);
    float (Settings::*get)() const;
    float fromNegative, from300;
  } cases[] = {
      {&Settings::setWindowScale, &Settings::getWindowScale, 1, 300},
      {&Settings::setUpdateRate, &Settings::getUpdateRate, 1, 1},
      {&Settings::setSearchExtentFactor, &Settings::getSearchExtentFactor, 1, 300},
      {&Settings::setMaxGradient, &Settings::getMaxGradient, 255, 255},
      {&Settings::setVisibilityThreshold, &Settings::getVisibilityThreshold, 0, 1},
      {&Settings::setMotionFloor, &Settings::getMotionFloor, 0, 300},
      {&Settings::setSpreadLow, &Settings::getSpreadLow, 0, 1},
      {&Settings::setSpreadHigh, &Settings::getSpreadHigh, 1, 300},
      {&Settings::setColourContrast, &Settings::getColourContrast, 0, 1},
      {&Settings::setChromaWeight, &Settings::getChromaWeight, 0, 300},
      {&Settings::setMaxAngle, &Settings::getMaxAngle, 0, 180},
      {&Settings::setMinSmoothing, &Settings::getMinSmoothing, 0, 1},
      {&Settings::setConfidenceThreshold, &Settings::getConfidenceThreshold, 0, 1},
      {&Settings::setStillThreshold, &Settings::getStillThreshold, 0, 300},
      {&Settings::setMaxOverlap, &Settings::getMaxOverlap, 0, 1},
  };
  Settings settings;
  for (const auto& c : cases) {
    const auto store = [&](float value) {
      (settings.*c.set)(value);
      return (settings.*c.get)();
    };
    SCOPED_TRACE(&c - cases);
    EXPECT_EQ(store(-1.0f), c.fromNegative);
    EXPECT_EQ(store(300.0f), c.from300);
    EXPECT_EQ(store(kNan), c.fromNegative);
  }

  settings.setPixelFormat(PixelFormat{7});
  settings.setPruneMode(PruneMode{5});
  settings.setSuppressionMode(SuppressionMode{-1});
  settings.setMaxLumaDifference(0);
  settings.setKeepFrames(-5);
  settings.setSmoothingSpeeds({-1, 2, -3, 4});
  EXPECT_EQ(settings.getPixelFormat(), PixelFormat::kLuma);
  EXPECT_EQ(settings.getPruneMode(), PruneMode::kOff);
  EXPECT_EQ(settings.getSuppressionMode(), SuppressionMode::kNeither);
  EXPECT_EQ(settings.getMaxLumaDifference(), 255);
  EXPECT_EQ(settings.getKeepFrames(), -1);
  EXPECT_THAT(settings.getSmoothingSpeeds(), FieldsAre(0, 2, 0, 4));

  settings.setCue(0, {.weight = 3});
  settings.setCue(4, {.weight = 9});
  EXPECT_EQ(settings.getCue(4).weight, 3);
  EXPECT_EQ(settings.getMinSmoothing(), 0) << "the field after the cues";
}

class HandState : public TrackerFixture {
 protected:
  std::vector<uint32_t> ids() const {
    std::vector<uint32_t> result;
    for (const HandTrack& track : tracker.getTracks()) {
      result.push_back(track.getId());
    }
    return result;
  }

  ptrdiff_t offsetOf(const void* address) const {
    return static_cast<const char*>(address) - static_cast<const char*>(context);
  }
};

TEST_F(HandState, MemoryLayout) {
  addHand(100, 100, 20, 20);
  const HandTrack& second = addHand(200, 100, 20, 20);
  constexpr ptrdiff_t kStorage = 400 + 32 + 4 * 232 + 4;
  constexpr ptrdiff_t kBuffers = kStorage + 4 * 25'200;
  EXPECT_EQ(offsetOf(&second), 400 + 32 + 232);
  EXPECT_EQ(offsetOf(second.getLikelihood()), kStorage + 25'200);
  EXPECT_EQ(offsetOf(second.getPreviousLuma()), kStorage + 25'200 + 24'000);
  EXPECT_EQ(offsetOf(buffers.previousLuma), kBuffers);
  EXPECT_EQ(offsetOf(buffers.positions.x), kBuffers + 4'800);
  EXPECT_EQ(offsetOf(buffers.depthMap), kBuffers + 43'200);
}

TEST_F(HandState, SetupNeedsASizeAndMemory) {
  WorkBlock memory(HandTracker::getWorkSize(1, 4));
  HandTracker small;
  EXPECT_FALSE(small.setup(1, 8, 8, 0, memory.data())) << "no samples per hand yet";
  small.setSamplesPerHand(4);
  EXPECT_FALSE(small.setup(0, 8, 8, 0, memory.data()));
  EXPECT_FALSE(small.setup(1, 0, 8, 0, memory.data()));
  EXPECT_FALSE(small.setup(1, 8, 0, 0, memory.data()));
  EXPECT_FALSE(small.setup(1, 8, 8, -1, memory.data()));
  EXPECT_FALSE(small.setup(1, 8, 8, 0, nullptr));
  EXPECT_TRUE(small.setup(1, 8, 8, 0, memory.data()));
}

TEST_F(HandState, SettingsAreCopiedWithoutTheHands) {
  HandTrackerSettings saved;
  tracker.getSettings(&saved);
  addHand(100, 100, 20, 20);
  game.param.keepFrames = -5;
  tracker.applyFrameSettings(FrameSettings::from(game.param));
  EXPECT_EQ(tracker.getPruneMode(), PruneMode::kLongWeak);
  EXPECT_EQ(tracker.getKeepFrames(), 1);

  tracker.setSettings(saved);
  EXPECT_EQ(tracker.getPruneMode(), PruneMode::kWeakOrLongStill);
  EXPECT_EQ(tracker.getKeepFrames(), 120);
  EXPECT_EQ(getHandCount(context), 1);
}

TEST_F(HandState, TheFieldOfViewIsStoredEvenForAnUnknownHand) {
  const int16_t sample = 1;
  const HandTrackerDepthImage depth = depthImage(&sample, 1, 1);
  EXPECT_EQ(handTrackerSetDepthImage(9, &depth, context), HAND_TRACKER_ERROR);
  EXPECT_EQ(tracker.getFieldOfViewX(), 1.3211757f);
  EXPECT_EQ(std::bit_cast<uint32_t>(tracker.getFieldOfViewY()), 0x3F677A60u);
}

TEST_F(HandState, RemovalMovesTheArraysIntoTheLowerSlot) {
  const HandTrack& firstSlot = addHand(100, 100, 20, 20);
  const HandTrack& secondSlot = addHand(200, 100, 20, 20);
  addHand(300, 100, 20, 20);
  constexpr int kLast = kSamplesPerHand - 1;
  const auto lastEntries = [](const HandTrack& track) {
    return std::tie(track.getLikelihood()[kLast], track.getCueLikelihood()[kLast],
                    track.getColourWeight()[kLast], track.getPreviousLuma()[kLast],
                    track.getPrior()[kLast], track.getDepthSamples()[kLast]);
  };
  lastEntries(secondSlot) = std::tuple(1, 2, 3, 4, 5, 6);

  EXPECT_TRUE(tracker.removeTrack(0));
  EXPECT_THAT(ids(), ElementsAre(1, 2));
  EXPECT_THAT(lastEntries(firstSlot), FieldsAre(1, 2, 3, 4, 5, 6));
}

TEST_F(HandState, LookUpsTellOfAbsentHands) {
  addHand(100, 100, 20, 20);
  addHand(200, 100, 20, 20);
  tracker.removeTrackAt(0);
  EXPECT_TRUE(tracker.hasTrack(1));
  EXPECT_EQ(tracker.updateTrackById(1), 0);
  EXPECT_EQ(tracker.findTrackIndex(0), -1);
  EXPECT_EQ(tracker.updateTrackById(0), 1);
  EXPECT_EQ(tracker.updateTrackAt(1), 1);
  EXPECT_FALSE(tracker.removeTrackAt(-1));
  tracker.clearTracks();
  EXPECT_FALSE(tracker.hasTrack(1));
  EXPECT_EQ(getHandCount(nullptr), 0);
}

TEST(HandOverlap, GoesByTheShareOfEitherBox) {
  const Box large = {0.5f, 0.5f, 0.5f, 0.5f};
  const struct {
    Box other;
    float limit;
    bool overlaps;
  } cases[] = {
      {{0.5f, 0.5f, 0.125f, 0.125f}, 0.99f, true}, {{0.5f, 0.5f, 0.125f, 0.125f}, 1.0f, false},
      {{0.75f, 0.75f, 0.25f, 0.25f}, 0.24f, true}, {{0.75f, 0.75f, 0.25f, 0.25f}, 0.25f, false},
      {{0.875f, 0.5f, 0.25f, 0.25f}, 0.0f, false}, {{1.0f, 1.0f, 0.25f, 0.25f}, 0.0f, false},
      {{0.5f, 0.5f, 0.0f, 0.25f}, 0.0f, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HandTracker::overlaps(large, c.other, c.limit), c.overlaps) << "case " << &c - cases;
    EXPECT_EQ(HandTracker::overlaps(c.other, large, c.limit), c.overlaps) << "case " << &c - cases;
  }
}

TEST_F(HandState, PruneModes) {
  // The limit is two frames. The still counter lags the weak one by a frame.
  const struct {
    bool weak, still;
    int frames;
    std::array<bool, 5> removedInMode;
  } cases[] = {
      {false, false, 3, {0, 0, 0, 0, 0}}, {true, false, 1, {0, 0, 0, 1, 0}},
      {true, false, 2, {0, 0, 1, 1, 0}},  {false, true, 2, {0, 0, 0, 0, 0}},
      {false, true, 3, {0, 0, 0, 1, 0}},  {true, true, 2, {0, 0, 1, 1, 0}},
      {true, true, 3, {0, 0, 1, 1, 1}},
  };
  tracker.setKeepFrames(2);
  for (const auto& c : cases) {
    for (int mode = 0; mode < 5; ++mode) {
      tracker.clearTracks();
      HandTrack& track = addHand(100, 100, 4, 4);
      const auto spend = [&](int frames, bool weak, bool still) {
        track.setConfidence(weak ? 0.49f : 0.5f);
        track.setStill(still);
        for (int frame = 0; frame < frames; ++frame) {
          tracker.updateCounters();
        }
      };
      spend(5, true, true);
      spend(1, false, false);  // starts both counters afresh
      spend(c.frames, c.weak, c.still);
      tracker.setPruneMode(PruneMode{mode});
      tracker.pruneTracks();
      EXPECT_EQ(ids().empty(), c.removedInMode[mode]) << "case " << &c - cases << ", mode " << mode;
    }
  }
}

TEST_F(HandState, SuppressionModes) {
  // Three hands in one place, whose rank is the age or the confidence that the mode goes by.
  const struct {
    SuppressionMode mode;
    std::array<int, 3> ranks;
    std::vector<uint32_t> survivors;
  } cases[] = {
      {SuppressionMode::kNeither, {7, 8, 9}, {0, 1, 2}},
      {SuppressionMode::kYounger, {7, 9, 8}, {1}},
      {SuppressionMode::kYounger, {8, 8, 8}, {0}},
      {SuppressionMode::kLessConfident, {7, 8, 9}, {2}},
      {SuppressionMode::kLessConfident, {7, 9, 9}, {1}},
      {SuppressionMode::kBoth, {7, 8, 9}, {0}},
  };
  for (const auto& c : cases) {
    tracker.clearTracks();
    tracker.setMaxOverlap(1.0f);
    for (uint32_t id = 0; id < 3; ++id) {
      HandTrack& track = addHand(160, 100, 20, 25);
      track.setId(id);
      if (c.mode == SuppressionMode::kLessConfident) {
        track.setConfidence(c.ranks[id] / 10.0f);
      }
      while (c.mode == SuppressionMode::kYounger && track.getAge() < c.ranks[id]) {
        track.incrementAge();
      }
    }
    tracker.setMaxOverlap(0.0f);
    tracker.setSuppressionMode(c.mode);
    tracker.pruneTracks();
    EXPECT_EQ(ids(), c.survivors) << "case " << &c - cases;
  }
}

}  // namespace
}  // namespace qev::hand::test
