// The evidence for a moving hand. A cue's map has a value in [0, 1] for each of the hand's samples,
// and how much each map counts depends on the hand's speed.
#pragma once

#include <cstdint>

#include "numeric.h"
#include "state/context.h"
#include "state/hand_track.h"
#include "state/settings.h"

namespace qev::hand {

PerCue<float> computeCueWeights(const HandTrackerSettings& settings, Vec2 handMotion);

// Favours samples that move fast, up to the search extent.
void motionMagnitudeCue(const HandTrackerSettings& settings, const HandTrack& track, float* map,
                        const MotionField& motion);

// Favours samples that move the way the whole hand does.
void motionDirectionCue(const HandTrackerSettings& settings, const HandTrack& track, float* map,
                        const MotionField& motion, Vec2 handMotion);

// Favours samples at arm's length from the anchor. A sample without depth gets 0, but when
// `depthSamples` is null all get 1.
void depthCue(const HandTrackerContext& context, const HandTrack& track, float* map,
              const float* depthSamples, const SamplePositions& positions,
              const HandTrackerHandHint& anchor);

// Multiplies the maps together, each faded toward 1 by its weight relative to the heaviest. A null
// map takes no part, and colour has none. Returns the share of the evidence that the maps hold
// against colour; when that is 0, `out` is all 1.
float combineCues(float* out, const PerCue<const float*>& maps, const PerCue<float>& weights,
                  int32_t count);

}  // namespace qev::hand
