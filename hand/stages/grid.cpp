/*
 * Lays the sparse sample grid over a hand's window. The window's corner comes from the hand's
 * centre, and the step from the window's size and the capacity of the hand's arrays. sampleGrid
 * sets the step before it walks, because the walk reads it.
 */
#include "stages/grid.h"

#include <algorithm>
#include <cmath>

namespace qev::hand {
namespace {

// The positive solution of (width / step + 1) * (height / step + 1) = samples.
float stepThatFills(float width, float height, float samples) {
  // Multiplying out gives (1 - samples) * step^2 + (width + height) * step + width * height = 0.
  // With at least 2 samples the first factor is negative, so this root is the positive one. A 90
  // by 90 window with 100 samples gives a step of 10.
  const float quadratic = 1.0f - samples;
  const float linear = width + height;
  const float discriminant = linear * linear - 4.0f * quadratic * width * height;
  return (-linear - std::sqrt(discriminant)) / (2.0f * quadratic);
}

}  // namespace

Vec2 windowOrigin(const HandTrackerContext& context, const HandTrack& track) {
  const Vec2 image = context.getImageSize();
  return {image.x * track.getCentreX() - track.getWindowWidth() / 2.0f,
          image.y * track.getCentreY() - track.getWindowHeight() / 2.0f};
}

void computeGridStep(HandTrack& track) {
  const int32_t width = truncateToInt(track.getWindowWidth());
  const int32_t height = truncateToInt(track.getWindowHeight());
  const int32_t samples = track.getSampleCapacity();
  float step = 1.0f;
  // Fewer than 2 samples would make the quadratic factor 0 or turn its sign.
  if (samples >= 2 && width >= 2 && height >= 2) {
    step = std::max(step, stepThatFills(width, height, samples));
  }
  track.setStepX(step);
  track.setStepY(step);
}

void sampleGrid(const HandTrackerContext& context, HandTrack& track, const SamplePositions& out) {
  computeGridStep(track);
  walkGrid(context, track, [&](GridSample sample) {
    out.x[sample.index] = sample.x;
    out.y[sample.index] = sample.y;
    return true;
  });
}

}  // namespace qev::hand
