// One hand's step from the previous frame to the current one. Each stage reads what the earlier
// ones left in the hand and in the frame buffers, so their order matters.
#include "stages/colour.h"
#include "stages/confidence.h"
#include "stages/cues.h"
#include "stages/motion.h"
#include "stages/position.h"
#include "stages/sample_arrays.h"
#include "stages/shape.h"
#include "tracker/tracker.h"

namespace qev::hand {
namespace {

void weighByColour(const HandTrackerContext& context, HandTrack& track) {
  const FrameBuffers& buffers = context.getBuffers();
  computeColourWeights(context, track.getColourWeight(), buffers.positions, buffers.colours, track);
  multiplyArrays(track.getColourWeight(), track.getPrior(), track.getSampleCount());
}

// Fills the motion buffers, and returns the motion of the whole hand in grid steps.
Vec2 measureMotion(HandTrackerContext& context, const HandTrack& track) {
  const FrameBuffers& buffers = context.getBuffers();
  copyPreviousLuma(track, buffers.previousLuma);
  const GridFrame previous = {buffers.positions, buffers.previousLuma};
  const GridFrame current = {buffers.positions, buffers.colours.y};
  const MotionSearch search = {track.getSearchExtentX(), track.getSearchExtentY(),
                               track.getColumns(), track.getRows()};
  estimateMotion(context, buffers.motion, track.getColourWeight(), previous, current, search);
  return meanMotion(context, buffers.motion, track.getLikelihood(), track.getSampleCount());
}

// Null for the cues that are switched off.
PerCue<const float*> buildCueMaps(HandTrackerContext& context, const HandTrack& track,
                                  Vec2 motion) {
  const FrameBuffers& buffers = context.getBuffers();
  const auto isOn = [&](uint32_t cue) { return context.getCue(cue).weight > 0.0f; };
  PerCue<const float*> maps = {};
  if (isOn(kMagnitudeCue)) {
    motionMagnitudeCue(context, track, buffers.magnitudeMap, buffers.motion);
    maps[kMagnitudeCue] = buffers.magnitudeMap;
  }
  if (isOn(kDirectionCue)) {
    motionDirectionCue(context, track, buffers.directionMap, buffers.motion, motion);
    maps[kDirectionCue] = buffers.directionMap;
  }
  // A hand that was never given depth takes part too, with a map of zeros. That scales the
  // evidence of all its samples alike, and so only slows down its likelihood.
  if (isOn(kDepthCue) && track.getDepthSamples() != nullptr) {
    depthCue(context, track, buffers.depthMap, track.getDepthSamples(), buffers.positions,
             *track.getHint());
    maps[kDepthCue] = buffers.depthMap;
  }
  return maps;
}

// Learns from a frame in which the hand moved. Returns `displacement`, in pixels, drawn toward the
// centroid of the evidence as far as the cues are trusted at this speed.
Vec2 followCues(HandTrackerContext& context, HandTrack& track, Vec2 motion, Vec2 displacement) {
  const SamplePositions& positions = context.getBuffers().positions;
  const int32_t count = track.getSampleCount();
  float* evidence = track.getCueLikelihood();

  const PerCue<float> weights = computeCueWeights(context, motion);
  const float trust = combineCues(evidence, buildCueMaps(context, track, motion), weights, count);
  multiplyArrays(evidence, track.getColourWeight(), count);
  const Vec2 shift = centroidShift(context, track, evidence, positions);

  const float rate = context.getUpdateRate() * trust;
  blendLikelihood(context, track, evidence, positions, track.getPrior(), rate);
  updateSpread(context, track, track.getLikelihood());
  track.incrementMovingFrames();
  return {mix(displacement.x, shift.x, trust), mix(displacement.y, shift.y, trust)};
}

void measureDepth(HandTrack& track) {
  const float* depths = track.getDepthSamples();
  const int32_t count = track.getSampleCount();
  if (track.getReferenceDepth() == 0.0f) {
    track.setDepth(positiveWeightedMean(depths, track.getColourWeight(), count));
    track.setReferenceDepth(track.getDepth());
  } else {
    track.setDepth(positiveWeightedMean(depths, track.getCueLikelihood(), count));
  }
  track.setDepthCoverage(positiveWeightFraction(depths, track.getColourWeight(), count));
}

// Samples the image again where the hand has moved to, for the next frame to compare with.
void prepareNextFrame(HandTrackerContext& context, HandTrack& track) {
  const SampleColours& colours = context.getBuffers().colours;
  observeHand(context, track);
  initReferenceColour(track, colours);
  setPreviousLuma(track, colours.y);
  fillOnes(track.getPrior(), track.getSampleCount());
}

}  // namespace

void HandTracker::updateTrack(HandTrack& track) {
  observeHand(*this, track);
  weighByColour(*this, track);

  const Vec2 motion = measureMotion(*this, track);
  const bool moves = !isStill(*this, motion);
  track.setStill(!moves);
  Vec2 displacement = {motion.x * track.getStepX(), motion.y * track.getStepY()};
  if (moves) {
    displacement = followCues(*this, track, motion, displacement);
  }

  measureDepth(track);
  if (moves) {
    updateSize(*this, track);
  }
  moveHand(*this, track, displacement);
  track.setConfidence(spreadConfidence(*this, track) * visibilityConfidence(*this, track));
  prepareNextFrame(*this, track);
}

int32_t HandTracker::updateTrackAt(int32_t index) {
  HandTrack* track = getTrack(index);
  if (track == nullptr) {
    return 1;
  }
  updateTrack(*track);
  return 0;
}

int32_t HandTracker::updateTrackById(uint32_t id) { return updateTrackAt(findTrackIndex(id)); }

void HandTracker::updateAllTracks() {
  for (HandTrack& track : getTracks()) {
    updateTrack(track);
  }
}

}  // namespace qev::hand
