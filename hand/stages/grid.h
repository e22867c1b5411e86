// A hand is seen only at a sparse grid of samples, laid over a window around its centre.
#pragma once

#include <cstdint>

#include "numeric.h"
#include "state/context.h"
#include "state/hand_track.h"

namespace qev::hand {

struct GridSample {
  int32_t index;  // row * columns + column
  int32_t x;      // pixels; may lie outside the image
  int32_t y;
};

// The top-left corner of the hand's window, in pixels.
Vec2 windowOrigin(const HandTrackerContext& context, const HandTrack& track);

// Sets the finest step, of at least one pixel, at which the window's samples fit the hand's arrays.
void computeGridStep(HandTrack& track);

// Calls `visit(GridSample)` row after row, until it returns false. Returns whether the walk came to
// its end; it also stops at an index that the hand's arrays do not have.
template <typename Visit>
bool walkGrid(const HandTrackerContext& context, const HandTrack& track, Visit visit) {
  if (track.getSampleCount() == 0) {
    return true;  // a grid without columns can still have millions of rows
  }
  const Vec2 origin = windowOrigin(context, track);
  int32_t index = 0;
  float y = origin.y;
  for (int32_t row = 0; row < track.getRows(); ++row) {
    const int32_t pixelY = roundToInt(y);
    float x = origin.x;
    for (int32_t column = 0; column < track.getColumns(); ++column) {
      if (index >= track.getSampleCapacity() || !visit(GridSample{index, roundToInt(x), pixelY})) {
        return false;
      }
      ++index;
      x += track.getStepX();
    }
    y += track.getStepY();
  }
  return true;
}

// Brings the step up to date with the window, and writes the position of every sample.
void sampleGrid(const HandTrackerContext& context, HandTrack& track, const SamplePositions& out);

}  // namespace qev::hand
