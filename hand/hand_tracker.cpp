// The exported functions.
#include "qev/hand/hand_tracker.h"

#include <algorithm>
#include <cstddef>
#include <new>

#include "frame.h"
#include "region.h"
#include "resampling.h"
#include "status.h"
#include "tracker/tracker.h"

namespace qev::hand {
namespace {

constexpr float kCameraFieldOfViewX = 1.3211757f;   // 75.7 degrees
constexpr float kCameraFieldOfViewY = 0.90421104f;  // 51.8 degrees
constexpr int32_t kBytesPerPixel = 2;

// The 64-bit parameters hold both int32_t and uint32_t arguments unchanged, so an unsigned
// 4,294,967,295 stays too large and does not turn into -1.
constexpr bool isInRange(int64_t value, int64_t first, int64_t last) {
  return value >= first && value <= last;
}

// The width is checked before it is doubled, so the product cannot overflow. The widest image,
// 1,280 pixels, leaves 2,560 bytes as the only valid pitch.
bool isValidImage(int32_t width, int32_t height, int32_t pitch) {
  return isInRange(width, kMinImageWidth, kMaxImageWidth) &&
         isInRange(height, kMinImageHeight, kMaxImageHeight) &&
         isInRange(pitch, kMinImagePitch, kMaxImagePitch) && pitch >= kBytesPerPixel * width;
}

// A size of 0 needs its own test: handTrackerGetWorkSize returns 0 for too many hands, and a
// caller who passes that on would otherwise match.
bool isValidWorkMemory(const void* work, uint32_t size, int32_t maxHands) {
  return work != nullptr && reinterpret_cast<uintptr_t>(work) % kWorkAlignment == 0 && size != 0 &&
         size == handTrackerGetWorkSize(maxHands);
}

// The corners are not looked at here; setDepthImage checks them.
bool isValidDepthBuffer(const HandTrackerDepthImage& depth) {
  return depth.buffer != nullptr && isInRange(depth.width, 1, kMaxDepthWidth) &&
         isInRange(depth.height, 1, kMaxDepthHeight) && isInRange(depth.pitch, 1, kMaxDepthPitch);
}

bool isValidHint(const HandTrackerHandHint& hint) {
  return areNormalised(hint.x, hint.y, hint.aux0, hint.aux1) &&
         isWithin(hint.depth, 0.0f, kMaxHintDepth);
}

}  // namespace

uint32_t handTrackerGetWorkSize(int32_t maxHands) {
  const size_t size = kTrackerBytes + HandTracker::getWorkSize(maxHands, kSamplesPerHand);
  // By the documented sizes, 168,878 hands need 4,294,953,732 bytes, which still fits in 32 bits.
  // One more hand needs 4,294,979,164, so the result is 0.
  return size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}

int32_t handTrackerInit(int32_t width, int32_t height, int32_t pitch, int32_t maxHands, void* work,
                        uint32_t workSize) {
  // The count has to be tested apart from the size, because a count of 0 has a work size of 400
  // bytes that a caller could match.
  if (!isValidImage(width, height, pitch) || maxHands < 1 ||
      !isValidWorkMemory(work, workSize, maxHands)) {
    return HAND_TRACKER_ERROR;
  }
  MemoryCursor cursor(work);
  // The tracker takes the start of the block, which lets the game pass the same pointer as
  // `context` later. What follows it goes to setup.
  auto* tracker = new (cursor.takeBytes(kTrackerBytes)) HandTracker;
  tracker->applyInitialSettings();
  return statusOf(tracker->setup(maxHands, width, height, pitch, cursor.position()));
}

int32_t handTrackerGetDefaultFrameParam(HandTrackerFrameParam* out) {
  if (out == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  *out = kDefaultFrameParam;
  return kOk;
}

int32_t handTrackerProcessFrame(const uint8_t* image, const HandTrackerFrameParam* param,
                                const float (*rects)[4], int32_t rectCount, HandTrackerHand* out,
                                uint32_t capacity, int32_t* count, void* context) {
  // These failures return before *count is touched, whereas those that processFrame finds set it
  // to 0.
  if (rectCount > kMaxRectsPerFrame || param == nullptr || out == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  const FrameSettings settings = FrameSettings::from(*param);
  // A capacity above INT32_MAX turns negative in the cast. std::min keeps it, and processFrame
  // then refuses it as below 1. A capacity of 250 becomes 100.
  const int32_t room = std::min(static_cast<int32_t>(capacity), kMaxReportedHands);
  return processFrame(image, &settings, rects, rectCount, out, room, count, context);
}

int32_t handTrackerDiscardHand(uint32_t handId, HandTrackerHand* out, int32_t capacity,
                               int32_t* count, void* context) {
  return discardHand(handId, out, std::min(capacity, kMaxReportedHands), count, context);
}

int32_t handTrackerSetDepthImage(uint32_t handId, const HandTrackerDepthImage* depth,
                                 void* context) {
  if (depth == nullptr || !isValidDepthBuffer(*depth)) {
    return HAND_TRACKER_ERROR;
  }
  // The context, the corners and the id are still unchecked at this point, and setDepthImage
  // refuses bad ones.
  return setDepthImage(handId, {*depth, kCameraFieldOfViewX, kCameraFieldOfViewY}, context);
}

int32_t handTrackerSetHandHint(uint32_t handId, const HandTrackerHandHint* hint, void* context) {
  if (hint == nullptr || context == nullptr || !isValidHint(*hint)) {
    return HAND_TRACKER_ERROR;
  }
  // The hint is validated and the hand found before anything is written, so a failed call leaves
  // the old hint in place.
  HandTrack* track = trackerAt(context).findTrack(handId);
  if (track == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  *track->getHint() = *hint;
  return kOk;
}

int32_t handTrackerGetHandRegion(uint32_t handId, int32_t minWidth, int32_t minHeight, float* x0,
                                 float* y0, float* x1, float* y1, void* context) {
  if (context == nullptr || x0 == nullptr || y0 == nullptr || x1 == nullptr || y1 == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  const HandTracker& tracker = trackerAt(context);
  const HandTrack* track = tracker.findTrack(handId);
  if (track == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  // The outputs are written only once the id is known, so a failure leaves all four as they were.
  const Region region = regionAround(tracker, *track, minWidth, minHeight);
  *x0 = region.x.low;
  *y0 = region.y.low;
  *x1 = region.x.high;
  *y1 = region.y.high;
  return kOk;
}

}  // namespace qev::hand
