// libQevHandTracker follows hands through camera frames, inside one block of the game's memory.
//
//   const uint32_t size = handTrackerGetWorkSize(2);
//   void* context = allocate(size);
//   handTrackerInit(width, height, pitch, 2, context, size);
//   handTrackerGetDefaultFrameParam(&param);
//   for (each frame) {
//     handTrackerSetDepthImage(id, &depth, context);  // optional, for hands already known
//     handTrackerSetHandHint(id, &hint, context);     // likewise
//     handTrackerProcessFrame(image, &param, newRects, newRectCount, hands, 2, &count, context);
//   }
//
// The tracker does not look for hands: the game seeds each one with a rectangle. Positions and
// sizes are normalised to the image, from 0 at the top left to 1 at the bottom right. NaN lies
// outside every range given below.
//
// The library allocates nothing, starts no thread, takes no lock and does not use a buffer of the
// game's after the call that was given it, the work memory aside. Calls on one context must not
// overlap; separate contexts share nothing. There is nothing to destroy: just stop using the block.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"

namespace qev::hand {

// The only error code; success is 0. A call that fails changes nothing unless it says otherwise.
inline constexpr int32_t HAND_TRACKER_ERROR = static_cast<int32_t>(0x812B0001);

inline constexpr int32_t kMinImageWidth = 64;
inline constexpr int32_t kMaxImageWidth = 1280;
inline constexpr int32_t kMinImageHeight = 64;
inline constexpr int32_t kMaxImageHeight = 800;
inline constexpr int32_t kMinImagePitch = 128;  // bytes
inline constexpr int32_t kMaxImagePitch = 2560;
inline constexpr int32_t kMaxDepthWidth = 1280;
inline constexpr int32_t kMaxDepthHeight = 800;
inline constexpr int32_t kMaxDepthPitch = 1280;  // samples
inline constexpr int32_t kMaxRectsPerFrame = 100;
inline constexpr int32_t kMaxReportedHands = 100;
inline constexpr float kMaxHintDepth = 1'000'000.0f;

// What steers one frame. A value out of range is clamped, not refused; NaN counts as 0.
struct HandTrackerFrameParam {
  // [0, 1]. Two boxes overlap when their intersection covers more than this share of either. A
  // rectangle that overlaps a hand is skipped; two hands that come to overlap are both dropped.
  float maxOverlap;
  // [0, 1]. A hand whose confidence falls below this is removed.
  float confidenceThreshold;
  // 0 or more, in steps of the hand's sample grid per frame. A slower hand counts as still.
  float motionThreshold;
  // A hand that has been still for this many frames is dropped. Negative: still hands stay.
  int32_t keepFrames;
  // The size of a new hand's tracking window relative to its rectangle. 0 or less means 1.
  float windowScale;
};
static_assert(sizeof(HandTrackerFrameParam) == 20);

struct HandTrackerHand {
  uint32_t id;  // counts up from 0 and is never reused
  float centreX;
  float centreY;
  float width;
  float height;
  float confidence;     // [0, 1]
  float depth;          // the mean, in the units of the depth image; 0 without depth
  float depthCoverage;  // [0, 1], the share of the hand that has a depth
};
static_assert(sizeof(HandTrackerHand) == 32);

struct HandTrackerDepthImage {
  const int16_t* buffer;  // pitch * (height - 1) + width samples; 0 or less means no depth
  uint32_t width;         // 1 to kMaxDepthWidth
  uint32_t height;        // 1 to kMaxDepthHeight
  uint32_t pitch;         // 1 to kMaxDepthPitch, in samples and not in bytes
  // The top-left and the bottom-right corner of the depth image in the colour image, in [0, 1].
  float x0;
  float y0;
  float x1;
  float y1;
};
static_assert(sizeof(HandTrackerDepthImage) == 40);

// The point that a hand hangs from, such as its owner's shoulder or head. A depth sample counts
// for the hand in full when it lies 750 to 1,000 depth units from there.
struct HandTrackerHandHint {
  float x;      // [0, 1]
  float y;      // [0, 1]
  float aux0;   // [0, 1]; stored, but not used in tracking
  float aux1;   // likewise
  float depth;  // [0, kMaxHintDepth], in the units of the depth image
};
static_assert(sizeof(HandTrackerHandHint) == 20);

// The exact size of the work memory: 48,436 + 25,432 * maxHands bytes. It is 400 for a count below
// 1, and 0 for more than 168,878 hands, whose size does not fit; handTrackerInit refuses both.
QEV_EXPORT uint32_t handTrackerGetWorkSize(int32_t maxHands);

// Builds an empty tracker in `work`, which is the `context` of every later call. The block must be
// 4-byte aligned, need not be cleared and must not be moved; `workSize` must be exactly
// handTrackerGetWorkSize(maxHands). Calling this again starts over, with ids from 0.
//
// Frames are packed 4:2:2 (Y0, U, Y1, V): `height` rows of `pitch` bytes. Fails unless all three
// dimensions are within the limits above and the pitch is at least 2 * width.
QEV_EXPORT int32_t handTrackerInit(int32_t width, int32_t height, int32_t pitch, int32_t maxHands,
                                   void* work, uint32_t workSize);

// Fills in {0.0, 0.5, 0.25, 120, 1.1}. Fails when `out` is null.
QEV_EXPORT int32_t handTrackerGetDefaultFrameParam(HandTrackerFrameParam* out);

// Follows the known hands into `image`, adds a hand for each of `rects`, removes the lost ones and
// reports the others, oldest first, each with the size of its seed rectangle. *count receives the
// number of records, at most `capacity` and kMaxReportedHands; a hand is never dropped for want of
// room in `out`.
//
// A rectangle is {centre x, centre y, width, height}, and its centre should lie on the hand. It is
// silently skipped when a value is outside [0, 1], when it overlaps a hand, when the tracker is
// full or when no sample grid fits its window. `rects` may be null.
//
// Fails when rectCount exceeds kMaxRectsPerFrame or `param` or `out` is null. Also fails, and sets
// *count to 0, when `image`, `context` or `count` is null or `capacity` is not in 1 to INT32_MAX.
QEV_EXPORT int32_t handTrackerProcessFrame(const uint8_t* image, const HandTrackerFrameParam* param,
                                           const float (*rects)[4], int32_t rectCount,
                                           HandTrackerHand* out, uint32_t capacity, int32_t* count,
                                           void* context);

// Removes one hand and lists the others, whatever their confidence. Here a hand's size is its
// current one, which grows as the hand's depth shrinks. Fails on a null pointer, a capacity below
// 1 or an unknown id.
QEV_EXPORT int32_t handTrackerDiscardHand(uint32_t handId, HandTrackerHand* out, int32_t capacity,
                                          int32_t* count, void* context);

// Samples `depth` under one hand. The samples travel with the hand until the next such call. The
// camera is taken to see 75.7 by 51.8 degrees. Fails on a null pointer, a field out of range or an
// unknown id.
QEV_EXPORT int32_t handTrackerSetDepthImage(uint32_t handId, const HandTrackerDepthImage* depth,
                                            void* context);

// Sets one hand's anchor until the next such call; it starts as all zeros. Fails on a null
// pointer, a field out of range or an unknown id.
QEV_EXPORT int32_t handTrackerSetHandHint(uint32_t handId, const HandTrackerHandHint* hint,
                                          void* context);

// A region to crop around one hand, square in normalised coordinates. It covers the hand's window,
// unless a side of that is below 2 * minWidth or 2 * minHeight pixels: then it covers those two
// instead. It is pushed inside the image; one that is too large ends at 1 and starts below 0.
// Fails on a null pointer or an unknown id.
QEV_EXPORT int32_t handTrackerGetHandRegion(uint32_t handId, int32_t minWidth, int32_t minHeight,
                                            float* x0, float* y0, float* x1, float* y1,
                                            void* context);

}  // namespace qev::hand
