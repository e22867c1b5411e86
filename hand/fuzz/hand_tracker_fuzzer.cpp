// Drives the exported functions with any values at all. Every buffer has exactly the size that the
// header asks for, and the work memory lies at an address of 4 modulo 8.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "../tests/scene.h"
#include "qev/hand/hand_tracker.h"

namespace qev::hand::test {
namespace {

// Bounds one run, as a long input could otherwise ask for any number of calls.
constexpr int kMaxCalls = 48;
constexpr int32_t kMaxHands = 4;
constexpr int32_t kMaxSide = 97;  // of the image and of the depth image, to keep a run short

// Aborts instead of using assert, so the check also holds in builds that define NDEBUG, and
// libFuzzer records the abort as a crash.
void require(bool condition) {
  if (!condition) {
    std::abort();
  }
}

// NaN fails both comparisons, so it does not pass as a share.
bool isShare(float value) { return value >= 0.0f && value <= 1.0f; }

// One game with one tracker. The constructor sets up a valid tracker, then each makeACall picks an
// exported function and feeds it values drawn from the input. The image, the work memory and the
// frame parameters last from call to call, so a changed parameter steers all later frames until
// the next change.
class FuzzedGame {
 public:
  explicit FuzzedGame(FuzzedDataProvider& input)
      : input_(input),
        width_(between(kMinImageWidth, kMaxSide)),
        height_(between(kMinImageHeight, kMaxSide)),
        pitch_(2 * width_ + between(0, 3)),
        maxHands_(between(1, kMaxHands)),
        work_(handTrackerGetWorkSize(maxHands_)),
        image_(pitch_ * height_) {
    // All the drawn values lie within the documented limits, so a refusal here is a failure. The
    // narrowest image has a pitch of at least 2 * 64 = 128 bytes, which is just the smallest that
    // is allowed.
    require(handTrackerInit(width_, height_, pitch_, maxHands_, work_.data(),
                            handTrackerGetWorkSize(maxHands_)) == 0);
    handTrackerGetDefaultFrameParam(&param_);
  }

  void makeACall() {
    // A frame takes three of the eight places because only a frame can add hands, and the other
    // calls do little without one.
    constexpr void (FuzzedGame::*kCalls[])() = {
        &FuzzedGame::processFrame, &FuzzedGame::processFrame, &FuzzedGame::processFrame,
        &FuzzedGame::changeParam,  &FuzzedGame::setDepth,     &FuzzedGame::setHint,
        &FuzzedGame::getRegion,    &FuzzedGame::discard,
    };
    (this->*input_.PickValueInArray(kCalls))();
  }

 private:
  // Both ends are included. Once the input has run out, this gives `low`.
  int32_t between(int32_t low, int32_t high) { return input_.ConsumeIntegralInRange(low, high); }

  // Ids count up from 0, so this range of 0 to 8 names living hands early in a run as well as ids
  // that are removed or not yet given out.
  uint32_t anyId() { return between(0, 2 * kMaxHands); }

  // Mostly in [0, 1], where calls get past their checks.
  float anyFloat() {
    using Limits = std::numeric_limits<float>;
    constexpr float kAwkward[] = {Limits::quiet_NaN(),
                                  Limits::infinity(),
                                  -Limits::infinity(),
                                  Limits::max(),
                                  Limits::denorm_min(),
                                  0.0f,
                                  0.015f,
                                  1.0f,
                                  1000.0f};
    // Of the 16 cases, one picks an awkward value, one takes any bit pattern and 14 give a step of
    // 1/255, such as 51 / 255 = 0.2.
    switch (between(0, 15)) {
      case 0:
        return input_.PickValueInArray(kAwkward);
      case 1:
        return std::bit_cast<float>(input_.ConsumeIntegral<uint32_t>());
      default:
        return between(0, UINT8_MAX) / float{UINT8_MAX};
    }
  }

  // A cone of light, which wraps around into sharp rings when it is steep.
  void drawImage() {
    const int32_t apexX = between(0, width_);
    const int32_t apexY = between(0, height_);
    const int32_t slope = between(0, 16);
    for (int32_t i = 0; i < pitch_ * height_; ++i) {
      // Two bytes make a pixel, so `i % pitch_ / 2` is the column. The result is stored modulo
      // 256: with a slope of 16, a distance of 15 gives 15, and a distance of 16 gives -1, which
      // becomes 255.
      image_[i] = 255 - slope * (std::abs(i % pitch_ / 2 - apexX) + std::abs(i / pitch_ - apexY));
    }
  }

  void changeParam() {
    // A keepFrames of -1 reaches the case where still hands stay, and doubling the last value lets
    // windows grow to twice their rectangle.
    param_ = {anyFloat(), anyFloat(), anyFloat(), between(-1, 40), 2 * anyFloat()};
  }

  void processFrame() {
    drawImage();
    std::vector<Rect> rects(between(0, 2));
    for (Rect& rect : rects) {
      rect = {anyFloat(), anyFloat(), anyFloat(), anyFloat()};
    }
    Hands hands(between(1, kMaxHands));
    // Starts out invalid, so that check fails if the call succeeds without writing the count.
    int32_t count = -1;
    // Must succeed whatever the floats are: parameters out of range are clamped and bad rectangles
    // are skipped. An empty `rects` may pass a null pointer, which is allowed.
    require(handTrackerProcessFrame(image_.data(), &param_,
                                    reinterpret_cast<const float(*)[4]>(rects.data()), rects.size(),
                                    hands.data(), hands.size(), &count, work_.data()) == 0);
    check(hands, count);
  }

  void discard() {
    Hands hands(between(0, kMaxHands));
    // An unknown id or a capacity of 0 makes the call fail, which is legitimate, so the status is
    // not checked. The count starts at 0 to satisfy check when a failed call leaves it alone.
    int32_t count = 0;
    handTrackerDiscardHand(anyId(), hands.data(), hands.size(), &count, work_.data());
    check(hands, count);
  }

  void setDepth() {
    const uint32_t width = between(1, kMaxSide);
    const uint32_t height = between(1, kMaxSide);
    const uint32_t pitch = between(1, kMaxSide);
    // The last row has no padding. The width may exceed the pitch, and then rows overlap: a pitch
    // of 3, a height of 2 and a width of 5 need 3 * 1 + 5 = 8 samples.
    std::vector<int16_t> samples(pitch * (height - 1) + width);
    int32_t value = input_.ConsumeIntegral<int16_t>();
    const int32_t slope = between(-8, 8);
    for (int16_t& sample : samples) {
      // The sum is kept in 32 bits, where at most 9,409 steps of 8 cannot overflow it. Only the
      // stored sample wraps, which gives sudden jumps in depth.
      sample = static_cast<int16_t>(value += slope);
    }
    const HandTrackerDepthImage depth = {samples.data(), width,      height,     pitch,
                                         anyFloat(),     anyFloat(), anyFloat(), anyFloat()};
    handTrackerSetDepthImage(anyId(), &depth, work_.data());
  }

  void setHint() {
    const HandTrackerHandHint hint = {anyFloat(), anyFloat(), anyFloat(), anyFloat(),
                                      2000 * anyFloat()};
    handTrackerSetHandHint(anyId(), &hint, work_.data());
  }

  void getRegion() {
    const auto minWidth = input_.ConsumeIntegral<int32_t>();
    const auto minHeight = input_.ConsumeIntegral<int32_t>();
    // Zeros pass the checks below, so a call that fails on an unknown id and writes nothing is
    // accepted.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    handTrackerGetHandRegion(anyId(), minWidth, minHeight, &x0, &y0, &x1, &y1, work_.data());
    // The low edges need only be finite, since a region that is too large starts below 0. NaN in a
    // high edge fails its comparison.
    require(std::isfinite(x0) && std::isfinite(y0) && x1 <= 1.0f && y1 <= 1.0f);
  }

  void check(const Hands& hands, int32_t count) const {
    require(count >= 0 && count <= maxHands_ && count <= std::ssize(hands));
    for (int32_t i = 0; i < count; ++i) {
      const HandTrackerHand& hand = hands[i];
      // Strictly rising ids prove both the order, oldest first, and that no hand is listed twice.
      require(i == 0 || hand.id > hands[i - 1].id);
      require(std::isfinite(hand.centreX) && std::isfinite(hand.centreY));
      require(hand.width >= 0.0f && hand.height >= 0.0f && hand.depth >= 0.0f);
      require(isShare(hand.confidence) && isShare(hand.depthCoverage));
    }
  }

  // Members are initialised in this order, and it matters: pitch_ reads width_, work_ reads
  // maxHands_, and image_ reads pitch_ and height_.
  FuzzedDataProvider& input_;
  const int32_t width_;
  const int32_t height_;
  const int32_t pitch_;
  const int32_t maxHands_;
  WorkBlock work_;
  std::vector<uint8_t> image_;
  HandTrackerFrameParam param_;
};

}  // namespace
}  // namespace qev::hand::test

// Each input gets a new game, so no state passes between runs and a failure can be repeated from
// its input alone.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  qev::hand::test::FuzzedGame game(input);
  for (int call = 0; call < qev::hand::test::kMaxCalls && input.remaining_bytes() > 0; ++call) {
    game.makeACall();
  }
  return 0;
}
