// Drawn camera frames, and a tracker in a block of exactly the size that it asks for.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "qev/hand/hand_tracker.h"

namespace qev::hand::test {

// A ball that is brightest in its middle. In pixels.
struct Disc {
  float x;
  float y;
  float radius = 30.0f;
};

// Packed 4:2:2, in a buffer with no byte to spare.
class Frame {
 public:
  static constexpr int32_t kWidth = 640;
  static constexpr int32_t kHeight = 400;
  static constexpr int32_t kPitch = 2 * kWidth;

  Frame(std::initializer_list<Disc> discs = {}) : bytes_(kPitch * kHeight, kBackground) {
    for (const Disc& disc : discs) {
      draw(disc);
    }
  }

  const uint8_t* data() const { return bytes_.data(); }

 private:
  static constexpr uint8_t kBackground = 40;
  static constexpr float kMiddleLuma = 220.0f;
  static constexpr float kRimLuma = 100.0f;
  static constexpr uint8_t kDiscU = 50;
  static constexpr uint8_t kDiscV = 70;

  void draw(const Disc& disc) {
    const auto clip = [](float edge, int side) { return std::clamp<int>(edge, 0, side); };
    const float reach = disc.radius + 1.0f;
    for (int y = clip(disc.y - reach, kHeight); y < clip(disc.y + reach, kHeight); ++y) {
      for (int x = clip(disc.x - reach, kWidth); x < clip(disc.x + reach, kWidth); ++x) {
        const float outward = std::hypot(x - disc.x, y - disc.y) / disc.radius;
        if (outward <= 1.0f) {
          uint8_t* pixel = &bytes_[y * kPitch + 2 * x];
          pixel[0] = static_cast<uint8_t>(std::lerp(kMiddleLuma, kRimLuma, outward));
          pixel[1] = x % 2 == 0 ? kDiscU : kDiscV;
        }
      }
    }
  }

  std::vector<uint8_t> bytes_;
};

struct Rect {
  float x;
  float y;
  float width;
  float height;
};

inline Rect seedAt(const Disc& disc, float width = 80.0f, float height = 80.0f) {
  return {disc.x / Frame::kWidth, disc.y / Frame::kHeight, width / Frame::kWidth,
          height / Frame::kHeight};
}

// A depth image that covers the whole frame.
inline HandTrackerDepthImage depthImage(const int16_t* samples, uint32_t width, uint32_t height) {
  return {samples, width, height, width, 0.0f, 0.0f, 1.0f, 1.0f};
}

// A block at an address of 4 modulo 8, the worst that the library must take.
class WorkBlock {
 public:
  explicit WorkBlock(size_t size, uint8_t fill = 0xA5) : bytes_(kMisalignment + size, fill) {}

  uint8_t* data() { return bytes_.data() + kMisalignment; }

 private:
  static constexpr size_t kMisalignment = 4;

  std::vector<uint8_t> bytes_;
};

using Hands = std::vector<HandTrackerHand>;

// Drives the exported functions as a game does.
class Game {
 public:
  explicit Game(int32_t maxHands, uint8_t fill = 0xA5)
      : maxHands_(maxHands), work_(handTrackerGetWorkSize(maxHands), fill) {
    handTrackerGetDefaultFrameParam(&param);
    restart();
  }

  void* context() { return work_.data(); }

  void restart() {
    require(handTrackerInit(Frame::kWidth, Frame::kHeight, Frame::kPitch, maxHands_, context(),
                            handTrackerGetWorkSize(maxHands_)));
  }

  Hands process(const Frame& frame, const std::vector<Rect>& seeds = {}, int32_t capacity = 0) {
    Hands hands(capacity > 0 ? capacity : maxHands_);
    int32_t count = 0;
    require(handTrackerProcessFrame(frame.data(), &param,
                                    reinterpret_cast<const float(*)[4]>(seeds.data()), seeds.size(),
                                    hands.data(), hands.size(), &count, context()));
    hands.resize(count);
    return hands;
  }

  Hands discard(uint32_t id) {
    Hands hands(maxHands_);
    int32_t count = 0;
    require(handTrackerDiscardHand(id, hands.data(), maxHands_, &count, context()));
    hands.resize(count);
    return hands;
  }

  void setDepth(uint32_t id, const HandTrackerDepthImage& depth) {
    require(handTrackerSetDepthImage(id, &depth, context()));
  }

  void setFlatDepth(uint32_t id, int16_t depth) { setDepth(id, depthImage(&depth, 1, 1)); }

  HandTrackerFrameParam param;

 private:
  static void require(int32_t status) {
    if (status != 0) {
      std::fputs("The hand tracker refused a valid call.\n", stderr);
      std::abort();
    }
  }

  int32_t maxHands_;
  WorkBlock work_;
};

}  // namespace qev::hand::test
