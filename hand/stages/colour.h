// Reads the colours under a hand's grid and tells the hand from its background by them.
#pragma once

#include <cstdint>

#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

// Reads the current image. A sample outside it reads as 0, 0, 0.
void fetchSamples(const HandTrackerContext& context, const SampleColours& out,
                  const SamplePositions& positions, int32_t count);

// Fills the context's position and colour buffers from where the hand is now.
void observeHand(HandTrackerContext& context, HandTrack& track);

// Takes the colour of the grid's middle sample for that of the hand.
void initReferenceColour(HandTrack& track, const SampleColours& colours);

// 1 for a sample nearer to the hand's colour than to any of the four samples at which its row and
// its column meet the border of the grid. The others get 0 on a new hand, and 1 - `colourContrast`
// later on.
void computeColourWeights(const HandTrackerContext& context, float* out,
                          const SamplePositions& positions, const SampleColours& colours,
                          const HandTrack& track);

}  // namespace qev::hand
