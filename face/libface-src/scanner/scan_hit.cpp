/*
 * Thins out hits that overlap, or merges them into means weighted by score times window count.
 * Merging groups reads a separate list of copies, so that hits merged earlier do not influence
 * later ones.
 */
#include "scanner/scan_hit.h"

#include <algorithm>

#include "scanner/overlap.h"

namespace qev::face {
namespace {

// A score below 1 weighs as 1, which keeps the mean from dividing by 0 when the scores are low.
uint32_t weightOf(const ScanHit& hit) {
  return static_cast<uint32_t>(std::max(hit.score, 1)) * hit.count;
}

// The score becomes the weight for each of `windowCount` windows.
void absorb(ScanHit& hit, const ScanHit& other, uint32_t windowCount) {
  const uint32_t totalWeight = weightOf(hit) + weightOf(other);
  const WeightedMean mean = {static_cast<float>(weightOf(hit)), static_cast<float>(weightOf(other)),
                             static_cast<float>(totalWeight)};
  hit.box = mean(hit.box, other.box);
  hit.score = windowCount != 0 ? static_cast<int32_t>(totalWeight / windowCount) : 0;
  hit.count = static_cast<uint16_t>(windowCount);
}

}  // namespace

void suppressOverlappingHits(HitList& hits, float threshold) { removeOverlapping(hits, threshold); }

void mergeHitPair(ScanHit& a, const ScanHit& b) { absorb(a, b, a.count + b.count); }

void mergeHitGroup(ScanHit& target, const HitList& copies, float threshold) {
  // The mean builds up in a copy, because every overlap test needs the target's first box, not one
  // that drifts.
  ScanHit merged = target;
  int32_t bestScore = 0;
  for (const ScanHit& copy : copies) {
    if (belongsToGroup(target.box, copy.box, threshold)) {
      // The sum wraps at 16 bits: 65535 + 1 gives 0, and the score is then set to 0 instead of
      // being divided.
      absorb(merged, copy, static_cast<uint16_t>(merged.count + copy.count));
      bestScore = std::max({bestScore, merged.score, copy.score});
    }
  }
  if (merged.count != 0) {
    target.box = merged.box;
    target.score = bestScore;
  }
  target.count = merged.count;
}

void mergeHitGroups(HitList& hits, const HitList& copies, float threshold) {
  hits.removeIf([&](ScanHit& hit) {
    mergeHitGroup(hit, copies, threshold);
    return hit.count == 0;
  });
}

}  // namespace qev::face
