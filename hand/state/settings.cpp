/*
 * Supplies the tracker's tuning in two layers: values set once by applyInitialSettings, and those
 * that applyFrameSettings replaces from the game's frame parameters. FrameSettings::from bridges
 * the two by adding fixed values to the parameters. Everything passes through the setters, which
 * bring it into range.
 */
#include "state/settings.h"

namespace qev::hand {

// One motion threshold serves twice, for the whole hand and as the floor for single samples. The
// last three values are constants, so a different value set directly lasts only until these
// settings are next applied.
FrameSettings FrameSettings::from(const HandTrackerFrameParam& param) {
  return {
      .maxOverlap = param.maxOverlap,
      .confidenceThreshold = param.confidenceThreshold,
      .motionThreshold = param.motionThreshold,
      .keepFrames = param.keepFrames,
      .windowScale = param.windowScale,
      .motionFloor = param.motionThreshold,
      .searchExtentFactor = 0.35f,
      .updateRate = 0.1f,
      .adaptSize = true,
  };
}

// Leaves the image size, hand limit, size mode and field of view as they are.
void HandTrackerSettings::applyInitialSettings() {
  setSamplesPerHand(kSamplesPerHand);
  setPixelFormat(PixelFormat::kPacked422);
  setMaxLumaDifference(5);
  setMaxGradient(5.0f);
  setVisibilityThreshold(0.75f);
  setSettleFrames(15);
  setSpreadHigh(3.0f);
  setSpreadLow(0.2f);
  setColourContrast(0.8f);
  setChromaWeight(0.5f);
  setSuppressionMode(SuppressionMode::kBoth);
  // At 1 the smoothing factor has nowhere to fall, so the speeds below matter only once this is
  // lowered.
  setMinSmoothing(1.0f);
  setSmoothingSpeeds({.fallStart = 0.1f, .fallEnd = 0.2f, .riseStart = 0.5f, .riseEnd = 0.6f});
  setMagnitudeFloor(0.05f);
  setExtentScale(1.0f);

  // Colour finds a slow hand; motion and depth take over as it speeds up.
  constexpr float kSlow = 0.1f;
  constexpr float kFast = 0.6f;
  // At speed 0.35, midway along the ramps, colour has lost half its weight and the other two have
  // gained half of theirs. The direction cue keeps the record it has.
  setCue(kColourCue, {.weight = 1.0f, .rampDownStart = kSlow, .rampDownEnd = kFast});
  setCue(kMagnitudeCue, {.weight = 1.0f, .rampUpStart = kSlow, .rampUpEnd = kFast});
  setCue(kDepthCue, {.weight = 0.9699f, .rampUpStart = kSlow, .rampUpEnd = kFast});

  applyFrameSettings(FrameSettings::from(kDefaultFrameParam));
}

void HandTrackerSettings::applyFrameSettings(const FrameSettings& frame) {
  setMaxOverlap(frame.maxOverlap);
  setConfidenceThreshold(frame.confidenceThreshold);
  setStillThreshold(frame.motionThreshold);
  setWindowScale(frame.windowScale);
  setMotionFloor(frame.motionFloor);
  setUpdateRate(frame.updateRate);
  setAdaptSize(frame.adaptSize);
  setSearchExtentFactor(frame.searchExtentFactor);

  // A negative count means that stillness alone never drops a hand. The limit then becomes 1, so a
  // single weak frame counts as long; with 120, a hand goes when weak or after 120 still frames.
  const bool dropsStillHands = frame.keepFrames >= 0;
  setPruneMode(dropsStillHands ? PruneMode::kWeakOrLongStill : PruneMode::kLongWeak);
  setKeepFrames(dropsStillHands ? frame.keepFrames : 1);
}

const CueRecord& HandTrackerSettings::getCue(uint32_t index) const {
  return cues_[index < kCueCount ? index : kColourCue];
}

void HandTrackerSettings::setCue(uint32_t index, const CueRecord& record) {
  if (index < kCueCount) {
    cues_[index] = record;
  }
}

// Each speed is limited on its own, so the caller must put every start before its end.
void HandTrackerSettings::setSmoothingSpeeds(const SmoothingSpeeds& speeds) {
  smoothingSpeeds_ = {
      .fallStart = atLeast(speeds.fallStart, 0.0f),
      .fallEnd = atLeast(speeds.fallEnd, 0.0f),
      .riseStart = atLeast(speeds.riseStart, 0.0f),
      .riseEnd = atLeast(speeds.riseEnd, 0.0f),
  };
}

}  // namespace qev::hand
