// Which hands are dropped at the start of a frame, and the counters that decide it.
#include <algorithm>
#include <cstddef>

#include "stages/confidence.h"
#include "tracker/tracker.h"

namespace qev::hand {
namespace {

// Drops hands in two passes at the start of a frame: first those that have been weak or still for
// too long under the current mode, then the losers among overlapping pairs. Both passes walk the
// list from its end, because a removal moves the later hands down and this way only hands already
// dealt with change place. The counters behind the first pass advance separately, after pruning.
struct Standing {
  bool weak;
  bool longWeak;
  bool longStill;
};

Standing standingOf(const HandTrackerSettings& settings, const HandTrack& track) {
  const bool weak = isWeak(settings, track);
  return {
      .weak = weak,
      .longWeak = weak && track.getWeakFrames() >= settings.getKeepFrames(),
      .longStill = track.getStill() && track.getStillFrames() >= settings.getKeepFrames(),
  };
}

// Whether a hand goes. Indexed by PruneMode.
constexpr bool (*kPruneRules[])(Standing) = {
    [](Standing) { return false; },
    [](Standing) { return false; },
    [](Standing hand) { return hand.longWeak; },
    [](Standing hand) { return hand.weak || hand.longStill; },
    [](Standing hand) { return hand.longWeak && hand.longStill; },
};

struct Losers {
  bool earlier;
  bool later;
};

// A tie goes against the hand that is later in the list.
Losers chooseLosers(SuppressionMode mode, const HandTrack& earlier, const HandTrack& later) {
  const auto oneOfThem = [](bool earlierLoses) { return Losers{earlierLoses, !earlierLoses}; };
  switch (mode) {
    case SuppressionMode::kYounger:
      return oneOfThem(earlier.getAge() < later.getAge());
    case SuppressionMode::kLessConfident:
      return oneOfThem(earlier.getConfidence() < later.getConfidence());
    case SuppressionMode::kBoth:
      return {.earlier = true, .later = true};
    case SuppressionMode::kNeither:
      break;
  }
  return {.earlier = false, .later = false};
}

// The length that two intervals have in common.
float sharedLength(float centreA, float sizeA, float centreB, float sizeB) {
  const float startA = centreA - sizeA / 2.0f;
  const float startB = centreB - sizeB / 2.0f;
  const float offset = startB - startA;
  // The factors are the end of A minus the start of B, and the end of B minus the start of A. For
  // 0.4 to 0.6 and 0.55 to 0.75 they are 0.05 and 0.35, so the intervals meet. Intervals that only
  // touch give 0.
  const bool meet = (sizeA - offset) * (sizeB + offset) > 0.0f;
  return meet ? std::min(startA + sizeA, startB + sizeB) - std::max(startA, startB) : 0.0f;
}

}  // namespace

Box HandTracker::boxOf(const HandTrack& track) {
  return {track.getCentreX(), track.getCentreY(), track.getWidth(), track.getHeight()};
}

bool HandTracker::overlaps(const Box& a, const Box& b, float limit) {
  const float shared = sharedLength(a.centreX, a.width, b.centreX, b.width) *
                       sharedLength(a.centreY, a.height, b.centreY, b.height);
  // A share of the smaller box is the larger of the two shares, so one division answers for both.
  // A small box inside a big one scores 1.
  const float smallerArea = std::min(a.width * a.height, b.width * b.height);
  return smallerArea > 0.0f && shared / smallerArea > limit;
}

void HandTracker::pruneTracks() {
  // Expired hands go first, so that they cannot push out a hand that would stay.
  removeExpiredTracks();
  // The last hand has no later one to be compared with, and a list of fewer than two skips the
  // loop.
  for (int32_t index = getTrackCount() - 2; index >= 0; --index) {
    suppressOverlapsWith(index);
  }
}

void HandTracker::removeExpiredTracks() {
  const auto hasExpired = kPruneRules[static_cast<size_t>(getPruneMode())];
  for (int32_t index = getTrackCount() - 1; index >= 0; --index) {
    if (hasExpired(standingOf(*this, getTracks()[index]))) {
      removeTrackAt(index);
    }
  }
}

// Holds one hand against each later one, from the last, for as long as it survives.
void HandTracker::suppressOverlapsWith(int32_t index) {
  const HandTrack& earlier = getTracks()[index];
  for (int32_t laterIndex = getTrackCount() - 1; laterIndex > index; --laterIndex) {
    const HandTrack& later = getTracks()[laterIndex];
    if (!overlaps(boxOf(earlier), boxOf(later), getMaxOverlap())) {
      continue;
    }
    // Decided before anything is removed, since afterwards `later` may refer to a different hand.
    const Losers losers = chooseLosers(getSuppressionMode(), earlier, later);
    // The later hand must go first: removing the earlier one would shift it away from
    // `laterIndex`.
    if (losers.later) {
      removeTrackAt(laterIndex);
    }
    if (losers.earlier) {
      removeTrackAt(index);
      // The slot now holds the next hand, whose own overlaps were settled by a previous call.
      return;
    }
  }
}

void HandTracker::updateCounters() {
  for (HandTrack& track : getTracks()) {
    // A new hand has age 0 until the next frame begins.
    track.incrementAge();
    if (isWeak(*this, track)) {
      track.incrementWeakFrames();
    } else {
      track.resetWeakFrames();
    }
    if (track.getStill()) {
      track.incrementStillFrames();
    } else {
      track.resetStillFrames();
    }
  }
}

}  // namespace qev::hand
