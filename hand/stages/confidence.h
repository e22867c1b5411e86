// A hand's confidence is the product of two scores.
#pragma once

#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

// Falls as the likelihood collapses or scatters, compared with the reference spread. It is 1 until
// there is a reference.
float spreadConfidence(const HandTrackerSettings& settings, const HandTrack& track);

// Falls as the window leaves the image. It is 0 for a window larger than the image.
float visibilityConfidence(const HandTrackerContext& context, const HandTrack& track);

bool isWeak(const HandTrackerSettings& settings, const HandTrack& track);

}  // namespace qev::hand
