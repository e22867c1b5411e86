/*
 * Times how long two hands take to follow their discs for one frame. Both measured loops start
 * from seeds on frame 0, step through the same prepared frames and afterwards check the second
 * hand against the disc of the last frame. One goes through a Game, the other updates two
 * LiteralHand objects; the registration at the end sets the first against the second and against
 * bench::kFrameTime.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include "../tests/literal_tracker.h"
#include "../tests/scene.h"
#include "comparison.h"

namespace qev::hand::test {
namespace {

// Frame 48 is frame 0 again, so the loop closes without a jump.
constexpr int kLoopFrames = 48;

// On a circle, at about five pixels a frame.
Disc discAt(float circleX, int frame) {
  constexpr float kCircleRadius = 40.0f;
  const float angle = 2 * std::numbers::pi_v<float> * frame / kLoopFrames;
  return {circleX + kCircleRadius * std::cos(angle), 200 + kCircleRadius * std::sin(angle)};
}

Disc leftDisc(int frame) { return discAt(160, frame); }
Disc rightDisc(int frame) { return discAt(480, frame); }

const Frame& frameAt(int frame) {
  // Built on the first call, which both benchmarks make before their timed loop.
  static const std::vector<Frame> loop = [] {
    std::vector<Frame> frames;
    for (int i = 0; i < kLoopFrames; ++i) {
      frames.push_back({leftDisc(i), rightDisc(i)});
    }
    return frames;
  }();
  return loop[frame % kLoopFrames];
}

// A hand that has lost its disc stands still, which is cheaper than following it.
void requireOnDisc(benchmark::State& state, const HandTrackerHand& hand, const Disc& disc) {
  if (std::hypot(hand.centreX * Frame::kWidth - disc.x, hand.centreY * Frame::kHeight - disc.y) >
      disc.radius) {
    state.SkipWithError("the hand lost its disc");
  }
}

void trackTwoHands(benchmark::State& state) {
  Game game(2);
  Hands hands = game.process(frameAt(0), {seedAt(leftDisc(0)), seedAt(rightDisc(0))});
  int frame = 0;
  for (auto _ : state) {
    hands = game.process(frameAt(++frame));
  }
  requireOnDisc(state, hands.at(1), rightDisc(frame));
}

void trackTwoHandsLiterally(benchmark::State& state) {
  LiteralHand left(0, frameAt(0), seedAt(leftDisc(0)));
  LiteralHand right(1, frameAt(0), seedAt(rightDisc(0)));
  int frame = 0;
  for (auto _ : state) {
    const Frame& image = frameAt(++frame);
    left.update(image);
    right.update(image);
  }
  requireOnDisc(state, right.record(), rightDisc(frame));
}

// Runs at start-up as the initialiser of a global; the second comparison is registered only if the
// first call returns true.
const bool registered =
    bench::compare("hand/frame-vs-literal", 2.0, trackTwoHands, trackTwoHandsLiterally) &&
    bench::compareWithBudget("hand/two-hands-vs-frame", 16, trackTwoHands, bench::kFrameTime);

}  // namespace
}  // namespace qev::hand::test
