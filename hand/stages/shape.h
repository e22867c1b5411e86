// Where a hand's likelihood lies on its grid, how widely it is spread and how large the hand is.
#pragma once

#include <cstdint>

#include "numeric.h"
#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

// From the hand's centre to the centroid of its samples inside the image, in pixels. Zeros unless
// their weights have a positive sum.
Vec2 centroidShift(const HandTrackerContext& context, const HandTrack& track, const float* weights,
                   const SamplePositions& positions);

// Moves the likelihood toward `source` and multiplies it by `prior`, inside the image only.
void blendLikelihood(const HandTrackerContext& context, HandTrack& track, const float* source,
                     const SamplePositions& positions, const float* prior, float rate);

// The number of moving frames after which the likelihood has settled enough to serve as reference.
int64_t referenceFrameCount(const HandTrackerSettings& settings);

// Measures the spread, and keeps it as the reference when that is due. Does nothing unless the
// weights have a positive sum.
void updateSpread(const HandTrackerSettings& settings, HandTrack& track, const float* weights);

// Each leaves the scale as it is until the hand has the reference that it needs.
void spreadScale(const HandTrackerSettings& settings, HandTrack& track);
void depthScale(HandTrack& track);

// Updates the scale by `sizeMode`, and with it the window and the size where they adapt.
void updateSize(const HandTrackerContext& context, HandTrack& track);

}  // namespace qev::hand
