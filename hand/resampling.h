// Brings a depth image or a prior map onto one hand's grid. Both fail on a null context or an
// unknown id.
#pragma once

#include <cstdint>

#include "qev/hand/hand_tracker.h"

namespace qev::hand {

struct DepthRecord {
  HandTrackerDepthImage image;  // its buffer and its dimensions must be valid
  float fieldOfViewX;           // radians
  float fieldOfViewY;
};

struct PriorRecord {
  const float* map;  // mapWidth * mapHeight values
  int32_t mapWidth;
  int32_t mapHeight;
  // Where the map lies in the image, normalised.
  float x0;
  float y0;
  float width;
  float height;
};

// Samples outside the depth image get 0. Also fails on a corner outside [0, 1]. The field of view
// is stored even when the id turns out to be unknown.
int32_t setDepthImage(uint32_t handId, const DepthRecord& record, void* context);

// Samples outside the map get 1. Also fails on a null or an empty map. The prior applies to the
// hand's next update only.
int32_t setPriorMap(uint32_t handId, const PriorRecord* record, void* context);

}  // namespace qev::hand
