#pragma once

#include <cstddef>
#include <cstdint>

#include "numeric.h"
#include "state/pixel_sampler.h"
#include "state/settings.h"

namespace qev::hand {

#pragma pack(push, 4)

// Views of arrays with one entry for each grid sample, row after row.

struct SampleColours {
  uint8_t* y = nullptr;
  uint8_t* u = nullptr;
  uint8_t* v = nullptr;
};

struct SamplePositions {
  int32_t* x = nullptr;  // pixels
  int32_t* y = nullptr;
};

struct MotionField {
  float* x = nullptr;  // grid steps per frame
  float* y = nullptr;
  float* confidenceX = nullptr;
  float* confidenceY = nullptr;
};

// Scratch that the hands use in turn. Nothing in it outlasts one hand's update.
struct FrameBuffers {
  uint8_t* previousLuma = nullptr;
  SampleColours colours;
  SamplePositions positions;
  MotionField motion;
  float* magnitudeMap = nullptr;
  float* directionMap = nullptr;
  float* depthMap = nullptr;
};

// What the work on one hand needs besides the hand: the settings, the image and the scratch.
class HandTrackerContext : public HandTrackerSettings {
 public:
  HandTrackerContext() = default;
  HandTrackerContext(const HandTrackerContext&) = delete;
  HandTrackerContext& operator=(const HandTrackerContext&) = delete;
  ~HandTrackerContext() override { buffers_ = {}; }

  static size_t getBufferSize(int32_t samples);

  // Places the buffers in getBufferSize(getSamplesPerHand()) bytes and configures the sampler.
  bool setupBuffers(int32_t width, int32_t height, int32_t pitch, void* memory);

  // An unknown format leaves the sampler as it is.
  void configureSampler(PixelFormat format, int32_t width, int32_t height, int32_t pitch);

  const FrameBuffers& getBuffers() const { return buffers_; }
  const PixelSampler& getSampler() const { return sampler_; }

  const uint8_t* getImage() const { return image_; }
  void setImage(const uint8_t* image) { image_ = image; }

  Vec2 getImageSize() const {
    return {static_cast<float>(getImageWidth()), static_cast<float>(getImageHeight())};
  }

  bool isInImage(int32_t x, int32_t y) const {
    return x >= 0 && x < getImageWidth() && y >= 0 && y < getImageHeight();
  }

 private:
  FrameBuffers buffers_;
  const uint8_t* image_ = nullptr;
  PixelSampler sampler_;
};

#pragma pack(pop)

}  // namespace qev::hand
