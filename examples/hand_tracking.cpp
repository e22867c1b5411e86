// Follows two hands through frames that it draws itself, prints where the tracker saw them beside
// where they were, and saves the last frame with their trails as hand_tracking.png.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "qev/hand/hand_tracker.h"
#include "support/picture.h"

namespace {

using namespace qev::hand;
using qev::examples::Color;
using qev::examples::Picture;

constexpr int kWidth = 640;
constexpr int kHeight = 400;
// Two bytes for each pixel: a luma and one chroma value.
constexpr int kPitch = 2 * kWidth;
constexpr int kHands = 2;
constexpr int kFrames = 90;
constexpr float kHandRadius = 30.0f;
// In pixels. The square leaves a margin around a hand, which is 60 pixels across.
constexpr float kSeedSide = 80.0f;
constexpr float kAllowedError = 5.0f;

// In pixels.
struct Point {
  float x;
  float y;
};

using Image = std::vector<uint8_t>;
using Trails = std::array<std::vector<Point>, kHands>;

float distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The first hand draws most of a circle while the second one waves its way down.
Point truePosition(int hand, int frame) {
  if (hand == 0) {
    const float angle = 0.055f * frame;
    return {170 + 100 * std::cos(angle), 200 + 100 * std::sin(angle)};
  }
  return {480 + 70 * std::sin(0.09f * frame), 70 + 2.9f * frame};
}

// Packed 4:2:2: every pixel has its luma and, in turn, a U or a V.
Image drawFrame(int frame) {
  constexpr uint8_t kSkinChroma[] = {108, 154};
  constexpr uint8_t kWallChroma[] = {138, 122};
  const Point first = truePosition(0, frame);
  const Point second = truePosition(1, frame);
  Image image;
  for (float y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const Point pixel = {static_cast<float>(x), y};
      // The distance to the nearer hand in radii: 0 at its centre and 1 at its edge.
      const float outward = std::min(distance(pixel, first), distance(pixel, second)) / kHandRadius;
      const bool onHand = outward <= 1.0f;
      // A hand fades from 220 to 100, so 15 pixels from the centre the luma is 160. The wall
      // brightens slowly from 30 at the top to 54 at the bottom, once the fraction is cut off.
      image.push_back(onHand ? std::lerp(220.0f, 100.0f, outward) : 30 + y / 16);
      image.push_back((onHand ? kSkinChroma : kWallChroma)[x % 2]);
    }
  }
  return image;
}

bool track(Trails& trails) {
  const uint32_t workSize = handTrackerGetWorkSize(kHands);
  // The tracker keeps its state in this memory from frame to frame, so it has to live until the
  // last call.
  std::vector<std::byte> work(workSize);
  void* context = work.data();
  if (handTrackerInit(kWidth, kHeight, kPitch, kHands, context, workSize) != 0) {
    return false;
  }
  HandTrackerFrameParam param;
  handTrackerGetDefaultFrameParam(&param);

  const Point first = truePosition(0, 0);
  const Point second = truePosition(1, 0);
  // Each seed is a centre and a size as shares of the picture. The 80-pixel square becomes 0.125
  // wide and 0.2 high.
  const float seeds[kHands][4] = {
      {first.x / kWidth, first.y / kHeight, kSeedSide / kWidth, kSeedSide / kHeight},
      {second.x / kWidth, second.y / kHeight, kSeedSide / kWidth, kSeedSide / kHeight},
  };

  // Frame 0 places the seeds and kFrames more follow, so a trail ends up with 91 positions.
  for (int frame = 0; frame <= kFrames; ++frame) {
    const Image image = drawFrame(frame);
    // Only the first frame offers seeds. After that the tracker has to follow the hands from its
    // own state.
    const int32_t seedCount = frame == 0 ? kHands : 0;
    HandTrackerHand hands[kHands];
    int32_t count = 0;
    const int32_t status = handTrackerProcessFrame(image.data(), &param, seeds, seedCount, hands,
                                                   kHands, &count, context);
    if (status != 0 || count != kHands) {
      return false;
    }
    for (const HandTrackerHand& hand : hands) {
      // The id picks the trail, and report compares trail 0 with the first seed's path. The ids
      // therefore have to follow the order of the seeds.
      trails[hand.id].push_back({hand.centreX * kWidth, hand.centreY * kHeight});
    }
  }
  return true;
}

// Returns the largest error.
float report(const Trails& trails) {
  constexpr int kPrintEvery = 15;
  float worst = 0.0f;
  std::puts("hand  frame       tracked           true      error");
  for (int hand = 0; hand < kHands; ++hand) {
    for (int frame = 0; frame <= kFrames; ++frame) {
      const Point tracked = trails[hand][frame];
      const Point truth = truePosition(hand, frame);
      // Every frame counts towards the worst error, although only each fifteenth is printed.
      worst = std::max(worst, distance(tracked, truth));
      if (frame % kPrintEvery == 0) {
        std::printf("%4d  %5d   %5.1f, %5.1f   %5.1f, %5.1f   %6.1f\n", hand, frame, tracked.x,
                    tracked.y, truth.x, truth.y, distance(tracked, truth));
      }
    }
  }
  std::printf("The largest error in %d frames was %.1f pixels.\n", kFrames, worst);
  return worst;
}

// Full-range BT.601.
Color colorAt(const Image& image, int x, int y) {
  // Two neighbouring pixels share four bytes: luma, U, luma, V. For x = 5 the group starts at byte
  // 8 of the row, and the pixel's own luma is at index 2 within it.
  const uint8_t* pair = &image[y * kPitch + x / 2 * 4];
  const float luma = pair[x % 2 * 2];
  const float u = pair[1] - 128.0f;
  const float v = pair[3] - 128.0f;
  const auto level = [](float value) {
    // Clamping comes first, because converting a float outside the range of uint8_t is undefined.
    // A hand's centre has luma 220 and V 154, which gives a red of about 256 and is cut to 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f));
  };
  return {level(luma + 1.402f * v), level(luma - 0.344f * u - 0.714f * v),
          level(luma + 1.772f * u)};
}

// The true paths as white lines, and the tracked positions as coloured dots.
Picture drawTrails(const Trails& trails) {
  constexpr Color kWhite = {255, 255, 255};
  constexpr Color kHandColors[kHands] = {{60, 230, 90}, {70, 180, 255}};
  // track keeps no images, but a frame depends on its number alone, so drawing it again gives the
  // same picture.
  const Image image = drawFrame(kFrames);
  Picture picture(kWidth, kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      picture.setPixel(x, y, colorAt(image, x, y));
    }
  }
  for (int hand = 0; hand < kHands; ++hand) {
    // Starts at 1, as each line comes from the frame before.
    for (int frame = 1; frame <= kFrames; ++frame) {
      const Point from = truePosition(hand, frame - 1);
      const Point to = truePosition(hand, frame);
      picture.drawLine(from.x, from.y, to.x, to.y, kWhite);
    }
    for (const Point tracked : trails[hand]) {
      picture.drawDot(tracked.x, tracked.y, 2, kHandColors[hand]);
    }
    const Point last = trails[hand].back();
    // The tracked position is a centre, while drawBox gets a corner, half a side up and to the
    // left.
    picture.drawBox(last.x - kSeedSide / 2, last.y - kSeedSide / 2, kSeedSide, kSeedSide,
                    kHandColors[hand]);
  }
  return picture;
}

}  // namespace

int main() {
  Trails trails;
  // report and drawTrails index the trails frame by frame, so they may only run after every frame
  // was tracked.
  if (!track(trails)) {
    std::fputs("The tracker failed or lost a hand.\n", stderr);
    return 1;
  }
  const float worstError = report(trails);
  if (!drawTrails(trails).save("hand_tracking.png")) {
    std::fputs("Could not write hand_tracking.png.\n", stderr);
    return 1;
  }
  return worstError <= kAllowedError ? 0 : 1;
}
