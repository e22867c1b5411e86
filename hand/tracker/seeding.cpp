// How a rectangle becomes a hand.
#include <algorithm>
#include <cmath>

#include "stages/colour.h"
#include "stages/grid.h"
#include "stages/sample_arrays.h"
#include "stages/shape.h"
#include "tracker/tracker.h"

namespace qev::hand {
namespace {

// Below this, adding a step of one pixel to a position in the window is sure to advance it.
constexpr float kWindowSideLimit = 0x1p23f;

// Adds the step up as walkGrid does, so that both round alike.
int32_t countSamples(float origin, float side, float step) {
  // The last pixel inside the window. From 10 with a side of 20 and a step of 4, it is 29, which
  // gives 5 samples at 10 to 26. A side below 1 gives none.
  const float last = origin + side - 1.0f;
  int32_t count = 0;
  for (float position = origin; position <= last; position += step) {
    ++count;
  }
  return count;
}

void placeOnSeed(const HandTrackerContext& context, HandTrack& track, const Box& seed) {
  track.setCentreX(seed.centreX);
  track.setCentreY(seed.centreY);
  track.setReportedX(seed.centreX);
  track.setReportedY(seed.centreY);
  track.setWidth(seed.width);
  track.setHeight(seed.height);
  track.setSeedWidth(seed.width);
  track.setSeedHeight(seed.height);

  const Vec2 image = context.getImageSize();
  // The window is in pixels and includes the scale: a width of 0.125 at scale 2 in a 640 pixel
  // image gives 160.
  track.setWindowWidth(context.getWindowScale() * seed.width * image.x);
  track.setWindowHeight(context.getWindowScale() * seed.height * image.y);
  track.setSeedWindowWidth(track.getWindowWidth());
  track.setSeedWindowHeight(track.getWindowHeight());
}

int32_t searchExtent(const HandTrackerSettings& settings, int32_t gridSide) {
  // The grid covers the scaled window, so dividing by the scale ties the search to the hand
  // itself. A factor of 0.4 on 20 columns at scale 2 gives 4 grid steps.
  return roundToInt(settings.getSearchExtentFactor() * gridSide / settings.getWindowScale());
}

void learnAppearance(HandTrackerContext& context, HandTrack& track) {
  const FrameBuffers& buffers = context.getBuffers();
  float* colourWeight = track.getColourWeight();
  // The order matters: this fills the frame buffers, the reference colour is taken from them, and
  // the colour weights need that reference.
  observeHand(context, track);
  initReferenceColour(track, buffers.colours);
  computeColourWeights(context, colourWeight, buffers.positions, buffers.colours, track);
  blendLikelihood(context, track, colourWeight, buffers.positions, track.getPrior(), 1.0f);
  setPreviousLuma(track, buffers.colours.y);

  // The mean depth is weighted by this array, also before the hand has first moved.
  std::copy_n(colourWeight, track.getSampleCount(), track.getCueLikelihood());
}

}  // namespace

bool HandTracker::setupGrid(HandTrack& track) const {
  const float width = track.getWindowWidth();
  const float height = track.getWindowHeight();
  // Checked before any counting, because countSamples would not end if a step were lost to
  // rounding. NaN and infinity fail the comparison too.
  const auto isCountable = [](float side) { return std::fabs(side) < kWindowSideLimit; };
  if (!isCountable(width) || !isCountable(height)) {
    return false;
  }
  computeGridStep(track);
  const Vec2 origin = windowOrigin(*this, track);
  track.setColumns(countSamples(origin.x, width, track.getStepX()));
  track.setRows(countSamples(origin.y, height, track.getStepY()));

  // Multiplied in 64 bits, so that a huge grid is refused instead of wrapping round to a small
  // count.
  const int64_t samples = int64_t{track.getColumns()} * track.getRows();
  if (samples > track.getSampleCapacity()) {
    return false;
  }
  track.setSampleCount(static_cast<int32_t>(samples));
  return true;
}

bool HandTracker::addHand(float x, float y, float width, float height) {
  if (!areNormalised(x, y, width, height)) {
    return false;
  }
  const Box seed = {x, y, width, height};
  for (const HandTrack& other : getTracks()) {
    if (overlaps(seed, boxOf(other), getMaxOverlap())) {
      return false;
    }
  }
  if (list_->count >= list_->capacity) {
    return false;
  }

  // The slot just past the live hands. It stays outside the list until the count goes up, so a
  // failure further down leaves the list as it was.
  HandTrack& track = list_->slots[list_->count];
  track.reset();
  track.setId(nextId_++);
  placeOnSeed(*this, track, seed);
  if (!setupGrid(track)) {
    return false;
  }
  // The extents depend on the columns and rows that setupGrid has just stored.
  track.setSearchExtentX(searchExtent(*this, track.getColumns()));
  track.setSearchExtentY(searchExtent(*this, track.getRows()));
  learnAppearance(*this, track);
  // Comes last, once the hand is complete.
  ++list_->count;
  return true;
}

}  // namespace qev::hand
