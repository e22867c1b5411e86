// The sequence of a frame, and the records that the game gets. Each operation with a status fails
// on a null pointer or a capacity below 1.
#pragma once

#include <cstdint>

#include "qev/hand/hand_tracker.h"
#include "state/settings.h"

namespace qev::hand {

// Reports seed sizes. `rects` may be null. A failure sets *count to 0.
int32_t processFrame(const uint8_t* image, const FrameSettings* frameSettings,
                     const float (*rects)[4], int32_t rectCount, HandTrackerHand* out,
                     int32_t capacity, int32_t* count, void* context);

// Reports current sizes, and weak hands too.
int32_t listHands(HandTrackerHand* out, int32_t capacity, int32_t* count, void* context);

// Lists the hands that remain. Also fails on an unknown id.
int32_t discardHand(uint32_t id, HandTrackerHand* out, int32_t capacity, int32_t* count,
                    void* context);

// 0 for a null context.
int32_t getHandCount(void* context);

}  // namespace qev::hand
