// How far the image moved under each grid sample, in grid steps per frame.
#pragma once

#include <cstdint>

#include "numeric.h"
#include "state/context.h"

namespace qev::hand {

// One frame as a grid saw it.
struct GridFrame {
  SamplePositions positions;
  const uint8_t* luma;
};

struct MotionSearch {
  int32_t extentX;  // of the window that is averaged around each sample, in grid steps
  int32_t extentY;
  int32_t columns;
  int32_t rows;
};

// Estimates each axis by itself, as the change of luma between the frames over its gradient along
// the axis. Positive motion is toward higher columns and rows. The confidences come multiplied by
// `weights`. Where the grid is outside the image or shows nothing to go by, all four outputs are 0.
//
// Uses the context's magnitude and direction maps as scratch.
void estimateMotion(HandTrackerContext& context, const MotionField& out, const float* weights,
                    const GridFrame& previous, const GridFrame& current,
                    const MotionSearch& search);

// Motion below `motionFloor` counts as none. Zeros unless the weights have a positive sum.
Vec2 meanMotion(const HandTrackerSettings& settings, const MotionField& motion,
                const float* weights, int32_t count);

bool isStill(const HandTrackerSettings& settings, Vec2 motion);

}  // namespace qev::hand
