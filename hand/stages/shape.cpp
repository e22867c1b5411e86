/*
 * Follows where a hand's likelihood lies and how wide it is, and sizes the window from that.
 * centroidShift gives the displacement that moves the hand, and blendLikelihood carries the
 * per-sample likelihood from frame to frame. updateSpread measures the width and records a
 * reference at one set count of moving frames, against which spreadScale later compares.
 * updateSize turns the resulting scale, or one from depth, into window and hand sizes.
 */
#include "stages/shape.h"

#include <cmath>

#include "stages/sample_arrays.h"

namespace qev::hand {
namespace {

float standardDeviation(float mean, float meanSquare) {
  const float variance = meanSquare - mean * mean;
  // Rounding can push the variance of a tight cluster just below 0, where the square root would be
  // NaN.
  return variance > 0.0f ? std::sqrt(variance) : 0.0f;
}

}  // namespace

Vec2 centroidShift(const HandTrackerContext& context, const HandTrack& track, const float* weights,
                   const SamplePositions& positions) {
  WeightedMean centroid;
  for (int32_t i = 0; i < track.getSampleCount(); ++i) {
    if (context.isInImage(positions.x[i], positions.y[i])) {
      centroid.add(weights[i], positions.x[i], positions.y[i]);
    }
  }
  if (!centroid.exists()) {
    return {};
  }
  const Vec2 image = context.getImageSize();
  // The track stores its centre as a share of the image, so it is scaled to pixels before the
  // subtraction.
  return {centroid.get().x - image.x * track.getCentreX(),
          centroid.get().y - image.y * track.getCentreY()};
}

void blendLikelihood(const HandTrackerContext& context, HandTrack& track, const float* source,
                     const SamplePositions& positions, const float* prior, float rate) {
  float* likelihood = track.getLikelihood();
  for (int32_t i = 0; i < track.getSampleCount(); ++i) {
    if (context.isInImage(positions.x[i], positions.y[i])) {
      // The prior scales the old likelihood too, so a prior below 1 wears it down at each call.
      // With an old value of 0.8, a source of 0.3, a rate of 0.1 and a prior of 1 the result is
      // 0.75. Samples outside the image keep what they had.
      likelihood[i] = prior[i] * mix(likelihood[i], source[i], rate);
    }
  }
}

int64_t referenceFrameCount(const HandTrackerSettings& settings) {
  // The division must stay in float: in double, 1 / 0.1f falls just short of 10.
  return int64_t{truncateToInt(1.0f / settings.getUpdateRate())} + settings.getSettleFrames();
}

void updateSpread(const HandTrackerSettings& settings, HandTrack& track, const float* weights) {
  WeightedMean mean;
  WeightedMean meanSquare;
  for (int32_t i = 0; i < track.getSampleCount(); ++i) {
    // Undoes index = row * columns + column. The spread is thus in grid steps, not pixels.
    const int32_t column = i % track.getColumns();
    const int32_t row = i / track.getColumns();
    mean.add(weights[i], column, row);
    meanSquare.add(weights[i], column * column, row * row);
  }
  if (!mean.exists()) {
    return;
  }
  // Equal weights at columns 2 and 4 give a mean of 3 and a mean square of 10, hence a spread of
  // 1.
  track.setSpreadX(standardDeviation(mean.get().x, meanSquare.get().x));
  track.setSpreadY(standardDeviation(mean.get().y, meanSquare.get().y));
  // Must agree with the tests in spreadScale and spreadConfidence, which use the reference only
  // above this count.
  if (track.getMovingFrames() == referenceFrameCount(settings)) {
    track.setReferenceSpreadX(track.getSpreadX());
    track.setReferenceSpreadY(track.getSpreadY());
  }
}

void spreadScale(const HandTrackerSettings& settings, HandTrack& track) {
  if (track.getMovingFrames() <= referenceFrameCount(settings)) {
    return;
  }
  // An axis without a reference keeps its present scale.
  if (track.getReferenceSpreadX() > 0.0f) {
    track.setScaleX(track.getSpreadX() / track.getReferenceSpreadX());
  }
  if (track.getReferenceSpreadY() > 0.0f) {
    track.setScaleY(track.getSpreadY() / track.getReferenceSpreadY());
  }
}

void depthScale(HandTrack& track) {
  if (track.getReferenceDepth() > 0.0f && track.getDepth() > 0.0f) {
    // Apparent size goes with the inverse of depth: a hand seen first at 1000 and now at 500 gets
    // a scale of 2.
    const float scale = track.getReferenceDepth() / track.getDepth();
    track.setScaleX(scale);
    track.setScaleY(scale);
  }
}

void updateSize(const HandTrackerContext& context, HandTrack& track) {
  if (context.getSizeMode() == SizeMode::kFromDepth) {
    depthScale(track);
  } else if (context.getSizeMode() == SizeMode::kFromSpread) {
    spreadScale(context, track);
  }

  // Starts from the seed size and not the current window, so that scales do not compound from
  // frame to frame.
  const float windowWidth = track.getSeedWindowWidth() * track.getScaleX();
  const float windowHeight = track.getSeedWindowHeight() * track.getScaleY();
  if (context.getAdaptWindow()) {
    track.setWindowWidth(windowWidth);
    track.setWindowHeight(windowHeight);
  }
  if (context.getAdaptSize()) {
    const Vec2 image = context.getImageSize();
    // Takes the window's margin off again and returns to a share of the image: 192 pixels at a
    // window scale of 1.5 in an image 640 wide give 0.2.
    track.setWidth(windowWidth / (context.getWindowScale() * image.x));
    track.setHeight(windowHeight / (context.getWindowScale() * image.y));
  }
}

}  // namespace qev::hand
