/*
 * Copies a hand's grid samples out of the tracker and turns single values into colours. The sample
 * dump passes a callback to the grid walk; the callback keeps the samples inside the image and
 * appends them to parallel arrays, with *count as both the next free position and the result. The
 * colour code shares nothing with it: a clamped value picks a segment of a fixed ramp, and each
 * channel follows from the progress within that segment.
 */
#include "diagnostics.h"

#include <iterator>

#include "numeric.h"
#include "stages/grid.h"
#include "status.h"

namespace qev::hand {
namespace {

template <typename T>
void storeIfWanted(T* out, int32_t position, T value) {
  if (out != nullptr) {
    out[position] = value;
  }
}

// What a channel does over one segment of the ramp.
enum class Channel { kOff, kFull, kRising, kFalling };

struct RampSegment {
  float start;
  float length;
  Channel channels[3];
};

// Sorted and without gaps: each start is the previous start plus its length, and the last segment
// ends at 1.
constexpr RampSegment kRamp[] = {
    {0.0f, 0.440784156f, {Channel::kRising, Channel::kOff, Channel::kOff}},
    {0.440784156f, 0.261933565f, {Channel::kFull, Channel::kRising, Channel::kOff}},
    {0.702717721f, 0.170823455f, {Channel::kFalling, Channel::kFull, Channel::kOff}},
    {0.873541176f, 0.0670468807f, {Channel::kRising, Channel::kFull, Channel::kRising}},
    {0.940588057f, 0.059411943f, {Channel::kFalling, Channel::kFull, Channel::kFull}},
};

const RampSegment& segmentAt(float value) {
  const RampSegment* segment = std::end(kRamp) - 1;
  // Ends at the first segment at the latest, as its start is 0 and the caller has clamped the
  // value.
  while (value < segment->start) {
    --segment;
  }
  return *segment;
}

uint8_t channelLevel(Channel channel, float progress, float alpha) {
  if (channel == Channel::kOff || channel == Channel::kFull) {
    return channel == Channel::kFull ? UINT8_MAX : 0;
  }
  const float level = channel == Channel::kRising ? progress : 1.0f - progress;
  return static_cast<uint8_t>(truncateToInt(mix(1.0f, level, alpha) * UINT8_MAX));
}

}  // namespace

int32_t getHandSamples(uint32_t handId, int32_t capacity, int32_t* count, float* outX, float* outY,
                       int32_t* outIndex, float* outCue, float* outLikelihood, float* outColour,
                       float* outDepth, void* context) {
  if (count == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  *count = 0;
  if (capacity < 1 || outX == nullptr || outY == nullptr || context == nullptr) {
    return HAND_TRACKER_ERROR;
  }
  const HandTracker& tracker = trackerAt(context);
  const HandTrack* track = tracker.findTrack(handId);
  if (track == nullptr) {
    return kOk;
  }

  const Vec2 image = tracker.getImageSize();
  return statusOf(walkGrid(tracker, *track, [&](GridSample sample) {
    // False stops the walk early, which statusOf turns into a failure.
    if (*count >= capacity) {
      return false;
    }
    if (tracker.isInImage(sample.x, sample.y)) {
      // Skipped samples leave no holes, so only outIndex tells which grid sample a position holds.
      const int32_t position = (*count)++;
      outX[position] = sample.x / image.x;
      outY[position] = sample.y / image.y;
      storeIfWanted(outIndex, position, sample.index);
      storeIfWanted(outCue, position, track->getCueLikelihood()[sample.index]);
      storeIfWanted(outLikelihood, position, track->getLikelihood()[sample.index]);
      storeIfWanted(outColour, position, track->getColourWeight()[sample.index]);
      storeIfWanted(outDepth, position, track->getDepthSamples()[sample.index]);
    }
    return true;
  }));
}

int32_t valueToColour(uint8_t* c0, uint8_t* c1, uint8_t* c2, float value, float alpha) {
  value = clampTo(value, 0.0f, 1.0f);
  alpha = clampTo(alpha, 0.0f, 1.0f);
  const RampSegment& segment = segmentAt(value);
  // For 0.5 this is (0.5 - 0.4408) / 0.2619 = 0.226 in the second segment: at alpha 1 the first
  // channel is 255, the second 0.226 * 255, truncated to 57, and the third 0.
  const float progress = (value - segment.start) / segment.length;
  *c0 = channelLevel(segment.channels[0], progress, alpha);
  *c1 = channelLevel(segment.channels[1], progress, alpha);
  *c2 = channelLevel(segment.channels[2], progress, alpha);
  return kOk;
}

}  // namespace qev::hand
