// The square around a hand that a game can crop.
#pragma once

#include <cstdint>

#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

// Normalised to the image.
struct Interval {
  float low;
  float high;
};

struct Region {
  Interval x;
  Interval y;
};

// See handTrackerGetHandRegion.
Region regionAround(const HandTrackerContext& context, const HandTrack& track, int32_t minWidth,
                    int32_t minHeight);

}  // namespace qev::hand
