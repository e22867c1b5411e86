#pragma once

#include <cstdint>

#include "frame/geometry.h"
#include "frame/pooled_list.h"

namespace qev::face {

// A window that the classifier accepted.
struct ScanHit {
  Rect box;  // fractions of the scanned image; it starts below 0 in the left or top margin
  int32_t score;
  uint16_t label;
  uint16_t count;  // of the windows that it stands for
};

using HitPool = NodePool<ScanHit>;
using HitList = PooledList<ScanHit>;
static_assert(HitPool::kNodeSize == 40);

// Of hits that overlap, the earlier one stays.
void suppressOverlappingHits(HitList& hits, float threshold);

// Makes `a` the mean of the two, each weighted by its score and its count.
void mergeHitPair(ScanHit& a, const ScanHit& b);

// Merges into `target` the `copies` of similar width that overlap it, its own copy included. Its
// score becomes the best that turned up on the way, which is 0 if none overlaps.
void mergeHitGroup(ScanHit& target, const HitList& copies, float threshold);

// The same for every hit. One whose count wraps to 0 is removed.
void mergeHitGroups(HitList& hits, const HitList& copies, float threshold);

}  // namespace qev::face
