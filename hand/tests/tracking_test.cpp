// Following drawn shapes through the exported functions.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "literal_tracker.h"
#include "scene.h"

namespace qev::hand::test {
namespace {

auto fieldsOf(const HandTrackerHand& hand) {
  return std::array{static_cast<float>(hand.id),
                    hand.centreX,
                    hand.centreY,
                    hand.width,
                    hand.height,
                    hand.confidence,
                    hand.depth,
                    hand.depthCoverage};
}

float distanceInPixels(const HandTrackerHand& hand, const Disc& disc) {
  return std::hypot(hand.centreX * Frame::kWidth - disc.x, hand.centreY * Frame::kHeight - disc.y);
}

// The disc at `discDepth` in front of a wall, with no depth in every seventh column.
class DepthScene {
 public:
  DepthScene(const Disc& disc, int16_t discDepth) {
    for (int i = 0; i < kWidth * kHeight; ++i) {
      const int column = i % kWidth;
      const int row = i / kWidth;
      const float distance =
          std::hypot((column + 0.5f) * kCell - disc.x, (row + 0.5f) * kCell - disc.y);
      samples_[i] = column % 7 == 0 ? -1 : (distance < disc.radius ? discDepth : kWallDepth);
    }
  }

  HandTrackerDepthImage image() const { return depthImage(samples_.data(), kWidth, kHeight); }

 private:
  static constexpr int kCell = 8;
  static constexpr int kWidth = Frame::kWidth / kCell;
  static constexpr int kHeight = Frame::kHeight / kCell;
  static constexpr int16_t kWallDepth = 2700;

  std::array<int16_t, kWidth * kHeight> samples_;
};

constexpr HandTrackerHandHint kShoulder = {
    .x = 0.5f, .y = 0.6f, .aux0 = 0, .aux1 = 0, .depth = 1900};

class HandAtSpeed : public ::testing::TestWithParam<int> {};

TEST_P(HandAtSpeed, StaysOnADisc) {
  const float speed = GetParam();
  Disc disc = {100, 320};
  Game game(1);
  game.process({disc}, {seedAt(disc)});
  for (int frame = 1; frame <= 50; ++frame) {
    disc.x += 0.8f * speed;
    disc.y -= 0.6f * speed;
    const Hands hands = game.process({disc});
    ASSERT_EQ(hands.size(), 1u) << "frame " << frame;
    ASSERT_LT(distanceInPixels(hands[0], disc), 5.0f) << "frame " << frame;
    ASSERT_GT(hands[0].confidence, 0.9f) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(PixelsPerFrame, HandAtSpeed, ::testing::Range(1, 9));

TEST(HandTracking, FollowsADiscAndItsDepth) {
  Disc disc = {200, 150};
  Game game(1);
  game.process({disc}, {seedAt(disc)});
  ASSERT_EQ(handTrackerSetHandHint(0, &kShoulder, game.context()), 0);
  for (int frame = 1; frame <= 40; ++frame) {
    disc = {disc.x + 4, disc.y + 2};
    const int16_t depth = 1100 - 3 * frame;
    game.setDepth(0, DepthScene(disc, depth).image());
    const Hands hands = game.process({disc});
    ASSERT_EQ(hands.size(), 1u);
    EXPECT_LT(distanceInPixels(hands[0], disc), 5.0f);
    EXPECT_NEAR(hands[0].depthCoverage, 6.0f / 7, 0.1f);
    if (frame > 1) {  // the first mean goes by colour alone, and so takes in some of the wall
      EXPECT_NEAR(hands[0].depth, depth, 50.0f);
    }
  }
}

// The disc speeds up from a standstill and at last leaves the image, so that this passes through
// every part of the cue weights, the reference spread and the fall of the confidence.
TEST(HandTracking, AgreesWithTheLiteralRulesBitForBit) {
  for (const bool withDepth : {false, true}) {
    Disc disc = {480, 200};
    const Rect seed = seedAt(disc, 90, 76);
    Game game(1);
    game.process({disc}, {seed});
    LiteralHand literal(0, {disc}, seed);
    ASSERT_EQ(handTrackerSetHandHint(0, &kShoulder, game.context()), 0);
    literal.setHint(kShoulder);

    int frame = 0;
    for (; frame < 100; ++frame) {
      disc = {disc.x + 0.15f * frame, disc.y - 0.05f * frame};
      if (withDepth && frame % 3 == 1) {
        const DepthScene depth(disc, 1200 + 5 * frame);
        game.setDepth(0, depth.image());
        literal.setDepth(depth.image());
      }
      const Frame image = {disc};
      literal.update(image);
      const Hands hands = game.process(image);
      ASSERT_EQ(hands.empty(), literal.record().confidence < 0.5f) << "frame " << frame;
      if (hands.empty()) {
        break;
      }
      ASSERT_EQ(fieldsOf(hands[0]), fieldsOf(literal.record())) << "frame " << frame;
    }
    EXPECT_NEAR(frame, 42, 3);
  }
}

TEST(HandTracking, AHandAtRestStaysPutAndKeepsItsDepth) {
  const Disc disc = {320, 200};
  const Frame image = {disc};
  Game game(1);
  game.process(image, {seedAt(disc)});
  game.setFlatDepth(0, 800);
  for (int frame = 0; frame < 3; ++frame) {
    const HandTrackerHand hand = game.process(image).at(0);
    EXPECT_EQ(distanceInPixels(hand, disc), 0.0f);
    EXPECT_EQ(hand.confidence, 1.0f);
    EXPECT_NEAR(hand.depth, 800.0f, 0.1f);
    EXPECT_EQ(hand.depthCoverage, 1.0f);
  }

  game.discard(0);
  game.process(image, {seedAt(disc)});
  EXPECT_EQ(game.process(image).at(0).depth, 0.0f) << "inherited from the slot's last hand";
}

TEST(HandTracking, HalvingTheDepthDoublesTheSizeInTheDiscardListingOnly) {
  Disc disc = {200, 200};
  const Rect seed = seedAt(disc);
  Game game(2);
  game.process({disc}, {seed, seedAt({500, 200})});
  for (const int16_t depth : {800, 400}) {
    disc.x += 4;
    game.setFlatDepth(0, depth);
    const HandTrackerHand hand = game.process({disc}).at(0);
    EXPECT_EQ(hand.width, seed.width);
    EXPECT_EQ(hand.height, seed.height);
  }
  const HandTrackerHand listed = game.discard(1).at(0);
  EXPECT_NEAR(listed.width, 2 * seed.width, 1e-4f);
  EXPECT_NEAR(listed.height, 2 * seed.height, 1e-4f);
}

// What the second of two hands reports over 20 frames.
auto followSecondHand(uint8_t fill, bool discardFirst) {
  Disc first = {100, 100, 20};
  Disc second = {400, 280};
  Game game(2, fill);
  game.process({first, second}, {seedAt(first, 50, 60), seedAt(second)});
  std::vector<std::array<float, 8>> reports;
  for (int frame = 0; frame < 20; ++frame) {
    first.x += 2;
    second = {second.x + 3, second.y - 1};
    if (frame == 5) {
      game.setDepth(1, DepthScene(second, 1000).image());
      handTrackerSetHandHint(1, &kShoulder, game.context());
    }
    if (frame == 8 && discardFirst) {
      game.discard(0);
    }
    reports.push_back(fieldsOf(game.process({first, second}).back()));
  }
  return reports;
}

TEST(HandTracking, DependsNeitherOnOldMemoryNorOnDistantHands) {
  const auto reports = followSecondHand(0x00, false);
  EXPECT_EQ(followSecondHand(0xFF, false), reports);
  EXPECT_EQ(followSecondHand(0x00, true), reports);
}

}  // namespace
}  // namespace qev::hand::test
