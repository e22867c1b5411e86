/*
 * Scores how believable a hand still is and tests its stored confidence against a threshold. One
 * score compares the spread on each axis with the reference that updateSpread records, the other
 * measures how much of the window the image holds. Both take the worse of the two axes, so a good
 * axis cannot hide a bad one.
 */
#include "stages/confidence.h"

#include <algorithm>
#include <cstdint>

#include "numeric.h"
#include "stages/grid.h"
#include "stages/shape.h"

namespace qev::hand {
namespace {

// A triangle that peaks at the reference.
float scoreSpread(const HandTrackerSettings& settings, float spread, float reference) {
  const float low = settings.getSpreadLow() * reference;
  const float high = settings.getSpreadHigh() * reference;
  if (spread <= low) {
    return 0.0f;
  }
  // With a reference of 4 and factors of 0.5 and 2, spreads of 3 and 6 both score 0.5.
  if (spread <= reference) {
    return (spread - low) / (reference - low);
  }
  return spread < high ? (high - spread) / (high - reference) : 0.0f;
}

// The share of one side of a window that is inside the image, by whole pixels.
float visibleFraction(float origin, float side, int32_t imageSide) {
  const int32_t first = truncateToInt(origin);
  const int32_t last = truncateToInt(side + first - 1.0f);
  if (last < 0 || first >= imageSide || truncateToInt(side) > imageSide) {
    return 0.0f;
  }
  // A side of 100 from -25 ends at 74, which leaves 75 / 100 = 0.75. Only one edge can cut the
  // window, as larger ones were turned away above.
  if (first < 0) {
    return (last + 1) / side;
  }
  return last >= imageSide ? (imageSide - first) / side : 1.0f;
}

}  // namespace

float spreadConfidence(const HandTrackerSettings& settings, const HandTrack& track) {
  const bool isSwitchedOff = settings.getSpreadLow() == 1.0f || settings.getSpreadHigh() == 1.0f;
  // The reference is taken when the count is equal, so scoring starts one moving frame later.
  if (isSwitchedOff || track.getMovingFrames() <= referenceFrameCount(settings)) {
    return 1.0f;
  }
  return std::min(scoreSpread(settings, track.getSpreadX(), track.getReferenceSpreadX()),
                  scoreSpread(settings, track.getSpreadY(), track.getReferenceSpreadY()));
}

float visibilityConfidence(const HandTrackerContext& context, const HandTrack& track) {
  const Vec2 origin = windowOrigin(context, track);
  const float visible =
      std::min(visibleFraction(origin.x, track.getWindowWidth(), context.getImageWidth()),
               visibleFraction(origin.y, track.getWindowHeight(), context.getImageHeight()));
  const float threshold = context.getVisibilityThreshold();
  // Apart because the rescaling below would divide by zero at a threshold of 1.
  if (threshold >= 1.0f) {
    return visible >= 1.0f ? 1.0f : 0.0f;
  }
  // With a threshold of 0.6, a visible share of 0.8 gives 0.5.
  return visible > threshold ? (visible - threshold) / (1.0f - threshold) : 0.0f;
}

bool isWeak(const HandTrackerSettings& settings, const HandTrack& track) {
  return track.getConfidence() < settings.getConfidenceThreshold();
}

}  // namespace qev::hand
