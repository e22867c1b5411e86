// Moves a hand, and smooths the position that the game sees.
#pragma once

#include "numeric.h"
#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

// How much of a displacement in pixels goes into the velocity: 1 for a young, a very slow or a fast
// hand, and down to `minSmoothing` at the speeds between, where jitter shows.
float smoothingFactor(const HandTrackerSettings& settings, const HandTrack& track,
                      Vec2 displacement, Vec2 step);

// Updates the centre, the velocity and the reported centre from a displacement in pixels.
void moveHand(const HandTrackerContext& context, HandTrack& track, Vec2 displacement);

}  // namespace qev::hand
