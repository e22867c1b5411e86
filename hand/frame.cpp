/*
 * Takes a frame through the tracker and copies its hands into records for the caller. The tracker
 * behind the context keeps the hands from call to call. Processing applies the settings, reads the
 * image, updates the known hands and only then adds hands from the rectangles, so updateAllTracks
 * does not reach a hand in the call that adds it; weak hands are dropped last. Listing leaves the
 * tracker as it is, and discarding removes one hand and then lists the rest.
 */
#include "frame.h"

#include <algorithm>

#include "stages/confidence.h"
#include "status.h"

namespace qev::hand {
namespace {

bool canReport(const HandTrackerHand* out, int32_t capacity, const int32_t* count,
               const void* context) {
  return context != nullptr && count != nullptr && out != nullptr && capacity >= 1;
}

// The size is left to the caller: a processed frame reports the seed's, a listing that of getWidth
// and getHeight.
HandTrackerHand recordOf(const HandTrack& track, float width, float height) {
  return {
      .id = track.getId(),
      .centreX = track.getReportedX(),
      .centreY = track.getReportedY(),
      .width = width,
      .height = height,
      .confidence = track.getConfidence(),
      .depth = track.getDepth(),
      .depthCoverage = track.getDepthCoverage(),
  };
}

// Removes the weak hands and reports the others, up to the first that finds no room.
int32_t reportStrongHands(HandTracker& tracker, HandTrackerHand* out, int32_t capacity) {
  const int32_t room = std::min(capacity, tracker.getMaxHands());
  int32_t written = 0;  // also the index of the next hand, since all before it were reported
  while (const HandTrack* track = tracker.getTrack(written)) {
    if (isWeak(tracker, *track)) {
      // The index stays, because the next hand to look at now stands there.
      tracker.removeTrackAt(written);
    } else if (written < room) {
      out[written++] = recordOf(*track, track->getSeedWidth(), track->getSeedHeight());
    } else {
      // Hands from here on are not tested, so weak ones among them stay in the tracker.
      break;
    }
  }
  return written;
}

}  // namespace

int32_t processFrame(const uint8_t* image, const FrameSettings* frameSettings,
                     const float (*rects)[4], int32_t rectCount, HandTrackerHand* out,
                     int32_t capacity, int32_t* count, void* context) {
  if (image == nullptr || frameSettings == nullptr || !canReport(out, capacity, count, context)) {
    if (count != nullptr) {
      *count = 0;
    }
    return HAND_TRACKER_ERROR;
  }
  HandTracker& tracker = trackerAt(context);
  tracker.applyFrameSettings(*frameSettings);
  tracker.processImage(image);
  tracker.updateAllTracks();
  // Null rectangles or a count of zero or less add no hands.
  for (int32_t i = 0; rects != nullptr && i < rectCount; ++i) {
    const auto [x, y, width, height] = rects[i];
    tracker.addHand(x, y, width, height);
  }
  // Every input has been read by now, so `out` may share its memory with any of them.
  *count = reportStrongHands(tracker, out, capacity);
  return kOk;
}

int32_t listHands(HandTrackerHand* out, int32_t capacity, int32_t* count, void* context) {
  if (!canReport(out, capacity, count, context)) {
    return HAND_TRACKER_ERROR;
  }
  const HandTracker& tracker = trackerAt(context);
  const int32_t listed = std::min({tracker.getTrackCount(), tracker.getMaxHands(), capacity});
  for (const HandTrack& track : tracker.getTracks().first(listed)) {
    *out++ = recordOf(track, track.getWidth(), track.getHeight());
  }
  *count = listed;
  return kOk;
}

int32_t discardHand(uint32_t id, HandTrackerHand* out, int32_t capacity, int32_t* count,
                    void* context) {
  // The outputs are checked first, so a call that cannot report leaves the hand in place.
  if (!canReport(out, capacity, count, context) || !trackerAt(context).removeTrack(id)) {
    return HAND_TRACKER_ERROR;
  }
  return listHands(out, capacity, count, context);
}

int32_t getHandCount(void* context) {
  return context == nullptr ? 0 : trackerAt(context).getTrackCount();
}

}  // namespace qev::hand
