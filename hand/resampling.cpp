/*
 * Copies values from a depth image or a prior map to the samples of one hand's grid. Both entry
 * points take the same path: they check the record, find the hand, turn the normalised placement
 * into pixels and build a MapAxis for each direction. The grid walk then looks up one cell for
 * each sample, without blending neighbours, and writes it to the hand's own buffer.
 */
#include "resampling.h"

#include <algorithm>
#include <cstddef>

#include "numeric.h"
#include "stages/grid.h"
#include "status.h"

namespace qev::hand {
namespace {

// One axis of a map whose cells are stretched over `length` pixels from `start`.
class MapAxis {
 public:
  // With 64 cells over 640 pixels from 320, a cell is 10 pixels wide, and pixel 335 falls in cell
  // 1.
  MapAxis(float start, float length, int32_t cells)
      : start_(start), cellSize_(length / cells), lastCell_(cells - 1) {}

  // Rounding can put a pixel just inside the far edge one cell too far, hence the clamp.
  ptrdiff_t cellAt(float pixel) const {
    // Callers test that the pixel is covered before they ask for its cell. An axis of no length
    // covers nothing, so its cell size of 0 is not used as a divisor.
    return std::clamp(truncateToInt((pixel - start_) / cellSize_), 0, lastCell_);
  }

 private:
  float start_;
  float cellSize_;
  int32_t lastCell_;
};

// Stores `valueAt(x, y)` for every sample of the grid.
template <typename ValueAt>
int32_t resample(const HandTracker& tracker, const HandTrack& track, float* out, ValueAt valueAt) {
  return statusOf(walkGrid(tracker, track, [&](GridSample sample) {
    out[sample.index] = valueAt(static_cast<float>(sample.x), static_cast<float>(sample.y));
    return true;
  }));
}

}  // namespace

int32_t setDepthImage(uint32_t handId, const DepthRecord& record, void* context) {
  const HandTrackerDepthImage& depth = record.image;
  // The corners may come in any order. If they are swapped or equal, no sample is covered and the
  // hand's depth becomes 0 throughout.
  if (context == nullptr || !areNormalised(depth.x0, depth.y0, depth.x1, depth.y1)) {
    return HAND_TRACKER_ERROR;
  }
  HandTracker& tracker = trackerAt(context);
  // The angles are kept on the tracker and not on the hand, so the latest call replaces those of
  // earlier ones.
  tracker.setFieldOfViewX(record.fieldOfViewX);
  tracker.setFieldOfViewY(record.fieldOfViewY);
  const HandTrack* track = tracker.findTrack(handId);
  if (track == nullptr) {
    return HAND_TRACKER_ERROR;
  }

  const Vec2 image = tracker.getImageSize();
  const Vec2 start = {image.x * depth.x0, image.y * depth.y0};
  const Vec2 end = {image.x * depth.x1, image.y * depth.y1};
  const MapAxis columns(start.x, end.x - start.x, depth.width);
  const MapAxis rows(start.y, end.y - start.y, depth.height);
  return resample(tracker, *track, track->getDepthSamples(), [&](float x, float y) {
    // The far edge is excluded: a depth image from pixel 0 to 320 covers 319 but not 320. This
    // also keeps cellAt from being called for pixels outside.
    const bool isCovered = x >= start.x && x < end.x && y >= start.y && y < end.y;
    return isCovered ? depth.buffer[rows.cellAt(y) * depth.pitch + columns.cellAt(x)] : 0.0f;
  });
}

int32_t setPriorMap(uint32_t handId, const PriorRecord* record, void* context) {
  // The placement is not checked for range. A NaN in it fails isWithin below, so the samples get 1
  // and the map is not read.
  if (context == nullptr || record == nullptr || record->map == nullptr || record->mapWidth < 1 ||
      record->mapHeight < 1) {
    return HAND_TRACKER_ERROR;
  }
  const HandTracker& tracker = trackerAt(context);
  const HandTrack* track = tracker.findTrack(handId);
  if (track == nullptr) {
    return HAND_TRACKER_ERROR;
  }

  const Vec2 image = tracker.getImageSize();
  const Vec2 start = {image.x * record->x0, image.y * record->y0};
  const Vec2 size = {image.x * record->width, image.y * record->height};
  const MapAxis columns(start.x, size.x, record->mapWidth);
  const MapAxis rows(start.y, size.y, record->mapHeight);
  return resample(tracker, *track, track->getPrior(), [&](float x, float y) {
    // Here the last covered pixel is included, hence the subtraction: a map of 50 pixels from 100
    // covers 100 to 149. A size below 1 covers nothing.
    const bool isCovered = isWithin(x, start.x, start.x + size.x - 1.0f) &&
                           isWithin(y, start.y, start.y + size.y - 1.0f);
    return isCovered ? record->map[rows.cellAt(y) * record->mapWidth + columns.cellAt(x)] : 1.0f;
  });
}

}  // namespace qev::hand
