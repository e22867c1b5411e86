/*
 * Works out the square to crop around a hand. The hand's window is turned from pixels into
 * normalised intervals, and its size gives way to the caller's least size if either side is too
 * small. The longer side then serves both axes around the window's centre, and each axis is pushed
 * into the image separately, without changing its length.
 */
#include "region.h"

#include <algorithm>

#include "numeric.h"

namespace qev::hand {
namespace {

Interval around(float centre, float size) { return {centre - size / 2.0f, centre + size / 2.0f}; }

float middleOf(Interval interval) { return (interval.low + interval.high) / 2.0f; }

// When it does not fit, the high edge wins.
Interval shiftInside(Interval interval) {
  // The low edge is handled first so that the high edge has the last word: {-0.2, 1.1} becomes {0,
  // 1.3} and then {-0.3, 1}.
  if (interval.low < 0.0f) {
    interval = {0.0f, interval.high - interval.low};
  }
  if (interval.high > 1.0f) {
    interval = {interval.low - (interval.high - 1.0f), 1.0f};
  }
  return interval;
}

}  // namespace

Region regionAround(const HandTrackerContext& context, const HandTrack& track, int32_t minWidth,
                    int32_t minHeight) {
  const Vec2 image = context.getImageSize();
  const Region window = {around(track.getCentreX(), track.getWindowWidth() / image.x),
                         around(track.getCentreY(), track.getWindowHeight() / image.y)};
  Vec2 size = {window.x.high - window.x.low, window.y.high - window.y.low};

  // Doubling in 64 bits cannot overflow, whatever int32_t the game passes.
  const int64_t leastWidth = int64_t{2} * minWidth;
  const int64_t leastHeight = int64_t{2} * minHeight;
  if (leastWidth > truncateToInt(image.x * size.x) ||
      leastHeight > truncateToInt(image.y * size.y)) {
    size = {leastWidth / image.x, leastHeight / image.y};
  }

  // Equal shares are not equal pixels: in a 1,280 by 800 image, a side of 0.2 spans 256 by 160
  // pixels.
  const float side = std::max(size.x, size.y);
  return {shiftInside(around(middleOf(window.x), side)),
          shiftInside(around(middleOf(window.y), side))};
}

}  // namespace qev::hand
