// The exported functions: what they refuse, and how hands come and go.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "qev/hand/hand_tracker.h"
#include "scene.h"

namespace qev::hand::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::FloatNear;
using ::testing::IsEmpty;
using ::testing::Pointwise;

// The literal is too large for a positive int32_t, so the cast is needed to turn it into the
// negative status the functions return.
constexpr int32_t kError = static_cast<int32_t>(0x812B0001);
// Counts start from this value so that a count left alone can be told from one cleared to 0.
constexpr int32_t kUntouched = -7;
constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The fields are the centre and the size as shares of the image, so this one spans 0.1875 to
// 0.3125 across, which is 80 of the frame's 640 pixels.
constexpr Rect kLeft = {0.25f, 0.5f, 0.125f, 0.25f};
constexpr Rect kMiddle = {0.5f, 0.5f, 0.125f, 0.25f};
constexpr Rect kRight = {0.75f, 0.5f, 0.125f, 0.25f};
// Half of its width lies left of the image. That gives confidence 0 once the hand is updated,
// although the frame that seeds it still reports 1.
constexpr Rect kHalfOutside = {0.0f, 0.5f, 0.125f, 0.25f};

std::vector<uint32_t> idsOf(const Hands& hands) {
  std::vector<uint32_t> ids;
  for (const HandTrackerHand& hand : hands) {
    ids.push_back(hand.id);
  }
  return ids;
}

// A hand has 1200 samples. One hand takes 400 + 32 + 232 + 4 bytes and then 1200 * (21 + 40),
// which makes 73,868, and a further hand adds 232 + 1200 * 21 = 25,432. Zero or fewer hands need
// just the tracker's 400 bytes.
TEST(HandInit, WorkSize) {
  EXPECT_EQ(handTrackerGetWorkSize(-3), 400u);
  EXPECT_EQ(handTrackerGetWorkSize(0), 400u);
  EXPECT_EQ(handTrackerGetWorkSize(1), 73'868u);
  EXPECT_EQ(handTrackerGetWorkSize(3), 124'732u);
  // This is the largest count whose size fits in 32 bits. One more hand would make 4,294,979,164,
  // past 2^32, and the answer is 0 instead of the wrapped 11,868.
  EXPECT_EQ(handTrackerGetWorkSize(168'878), 4'294'953'732u);
  EXPECT_EQ(handTrackerGetWorkSize(168'879), 0u);
  EXPECT_EQ(handTrackerGetWorkSize(INT32_MAX), 0u);
}

// Most refused rows move one argument just past a limit. The row with no hands passes 400, the
// size reported for it, and the last two pass 0 and the wrapped 11,868, so a matching size does
// not rescue a bad hand count. The pitch must cover two bytes a pixel: 129 is one short for a
// width of 65.
TEST(HandInit, ChecksEveryArgument) {
  constexpr uint32_t kSize = 73'868;
  const struct {
    int32_t width, height, pitch, maxHands;
    uint32_t size;
    int32_t status;
  } cases[] = {
      {64, 64, 128, 1, kSize, 0},          {1280, 800, 2560, 1, kSize, 0},
      {63, 64, 128, 1, kSize, kError},     {1281, 64, 2560, 1, kSize, kError},
      {64, 63, 128, 1, kSize, kError},     {64, 801, 128, 1, kSize, kError},
      {64, 64, 127, 1, kSize, kError},     {64, 64, 2561, 1, kSize, kError},
      {65, 64, 129, 1, kSize, kError},     {64, 64, 128, 0, 400, kError},
      {64, 64, 128, 1, kSize + 1, kError}, {64, 64, 128, 1, kSize - 1, kError},
      {64, 64, 128, 168'879, 0, kError},   {64, 64, 128, 168'879, 11'868, kError},
  };
  WorkBlock work(kSize);
  for (const auto& c : cases) {
    EXPECT_EQ(handTrackerInit(c.width, c.height, c.pitch, c.maxHands, work.data(), c.size),
              c.status)
        << "case " << &c - cases;
  }
  EXPECT_EQ(handTrackerInit(64, 64, 128, 1, nullptr, kSize), kError);
  // The block has to be 4-byte aligned, so being non-null is not enough.
  EXPECT_EQ(handTrackerInit(64, 64, 128, 1, work.data() - 2, kSize), kError);
}

// FieldsAre matches by position, so reordering the members of the parameter struct breaks this
// test even if the values stay the same.
TEST(HandInit, DefaultFrameParam) {
  EXPECT_THAT(Game(1).param, FieldsAre(0.0f, 0.5f, 0.25f, 120, 1.1f));
  EXPECT_EQ(handTrackerGetDefaultFrameParam(nullptr), kError);
}

class HandInterface : public ::testing::Test {
 protected:
  // Runs one frame on the blank image, so a test that calls it twice also ages the hands by a
  // frame.
  std::vector<uint32_t> idsAfter(const std::vector<Rect>& seeds = {}, int32_t capacity = 0) {
    return idsOf(game.process(blank, seeds, capacity));
  }

  // Must be declared before `context`, which is initialised from it.
  Game game{4};
  void* context = game.context();
  Frame blank;
};

// The first three rows also pass a null image, yet the count stays untouched. This shows that the
// rectangle count, the parameters and the output pointer are checked before the count is cleared,
// while the image, the context and the capacity are checked after. The capacity must be from 1 to
// INT32_MAX. With a null rectangle pointer, a count of 100 or -1 is accepted.
TEST_F(HandInterface, OnlyLateFrameChecksClearTheCount) {
  HandTrackerHand out;
  const uint8_t* image = blank.data();
  const HandTrackerFrameParam* param = &game.param;
  const struct {
    const uint8_t* image;
    const HandTrackerFrameParam* param;
    int32_t rectCount;
    HandTrackerHand* out;
    uint32_t capacity;
    void* context;
    int32_t status, count;
  } cases[] = {
      {nullptr, param, 101, &out, 1, context, kError, kUntouched},
      {nullptr, nullptr, 0, &out, 1, context, kError, kUntouched},
      {nullptr, param, 0, nullptr, 1, context, kError, kUntouched},
      {nullptr, param, 0, &out, 1, context, kError, 0},
      {image, param, 0, &out, 1, nullptr, kError, 0},
      {image, param, 0, &out, 0, context, kError, 0},
      {image, param, 0, &out, 0x80000000, context, kError, 0},
      {image, param, 100, &out, 1, context, 0, 0},
      {image, param, -1, &out, 1, context, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(&c - cases);
    int32_t count = kUntouched;
    EXPECT_EQ(handTrackerProcessFrame(c.image, c.param, nullptr, c.rectCount, c.out, c.capacity,
                                      &count, c.context),
              c.status);
    EXPECT_EQ(count, c.count);
  }
  EXPECT_EQ(handTrackerProcessFrame(image, param, nullptr, 0, &out, 1, nullptr, context), kError);
}

// After the restart the id is 0 again and neither earlier hand is reported. A new hand has
// confidence 1 and no depth, because it is not measured in the frame that seeds it.
TEST_F(HandInterface, ANewHandIsReportedAsSeededAndInitStartsOver) {
  game.process(blank, {kLeft, kMiddle});
  game.restart();
  EXPECT_THAT(game.process(blank, {kRight}),
              ElementsAre(FieldsAre(0u, 0.75f, 0.5f, 0.125f, 0.25f, 1.0f, 0.0f, 0.0f)));
}

TEST_F(HandInterface, SkippedRectanglesUseNoId) {
  // Starts at 0.3075, just inside kLeft, which ends at 0.3125. The next rectangle starts at
  // exactly 0.3125 and so shares no area with it.
  const Rect intoLeft = {0.37f, 0.5f, 0.125f, 0.25f};
  const Rect touchingLeft = {0.375f, 0.5f, 0.125f, 0.25f};
  const Rect corner = {1.0f, 1.0f, 0.1f, 0.1f};
  const Hands hands = game.process(blank, {{1.0001f, 0.5f, 0.1f, 0.1f},
                                           {0.5f, -0.0001f, 0.1f, 0.1f},
                                           {kNan, 0.5f, 0.1f, 0.1f},
                                           {0.5f, 0.5f, 0.1f, kNan},
                                           kLeft,
                                           intoLeft,
                                           touchingLeft,
                                           corner,
                                           kRight,
                                           kMiddle});
  // The four rectangles with a bad centre or a NaN, and the overlapping one, are passed over
  // without using an id. kMiddle comes last and finds the four places taken.
  ASSERT_THAT(idsOf(hands), ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(hands[1].centreX, touchingLeft.x);
  EXPECT_EQ(hands[2].centreX, corner.x);

  // The corner hand is lost in this frame, but only after the rectangle found the tracker full.
  EXPECT_THAT(idsAfter({kMiddle}), ElementsAre(0, 1, 3));
  // The place freed by the corner hand is available one frame later, and the new hand gets 4
  // because neither refusal of kMiddle used an id.
  EXPECT_THAT(idsAfter({kMiddle}), ElementsAre(0, 1, 3, 4));
}

// Unlike a skipped rectangle, one that is accepted but whose window can't be sampled has already
// taken its id. The loop uses up 0 to 2 and the wide rectangle 3, which leaves 4 for kLeft.
TEST_F(HandInterface, AWindowWithoutAGridUsesUpItsId) {
  // The last scale makes kLeft's 80 pixels exactly 2^23, from where a float has no room for
  // fractions.
  for (const float scale : {1e30f, kInfinity, 0x1p23f / 80}) {
    game.param.windowScale = scale;
    EXPECT_THAT(idsAfter({kLeft}), IsEmpty());
  }
  game.param.windowScale = 2.0f;
  const Rect tooManyColumns = {0.5f, 0.5f, 1.0f, 0.002f};
  EXPECT_THAT(idsAfter({tooManyColumns, kLeft}), ElementsAre(4));
}

// A window with a zero side has no samples, but its hand is still updated and reported. The first
// two windows are 1000 times as large as the image along one axis, so their confidence is 0, which
// a threshold of 0 lets pass. The point has nothing outside the image and keeps 1. The depth given
// to hand 0 has no sample to land on, so it stays 0.
TEST_F(HandInterface, AHandWithoutSamplesIsKept) {
  game.param.windowScale = 1000.0f;
  game.param.confidenceThreshold = 0.0f;
  game.param.motionThreshold = 0.0f;
  const std::vector<Rect> flat = {
      {0.5f, 0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f, 1.0f}, {0.5f, 0.5f, 0.0f, 0.0f}};
  EXPECT_THAT(idsAfter(flat), ElementsAre(0, 1, 2));
  game.setFlatDepth(0, 500);
  EXPECT_THAT(game.process(blank),
              ElementsAre(FieldsAre(0u, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f),
                          FieldsAre(1u, 0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f),
                          FieldsAre(2u, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f)));
}

// In the second frame hand 0 fills the output, weak hand 1 is removed, and strong hand 2 finds no
// room and ends the pass. Hand 3 is just as weak as hand 1 but comes later, so it survives with
// confidence 0 and shows up after the discard.
TEST_F(HandInterface, AFullOutputStopsRemovalAtTheNextStrongHand) {
  const Rect halfOutsideRight = {1.0f, 0.5f, 0.125f, 0.25f};
  EXPECT_THAT(idsAfter({kLeft, kHalfOutside, kMiddle, halfOutsideRight}, 1), ElementsAre(0));
  EXPECT_THAT(idsAfter({}, 1), ElementsAre(0));
  const Hands left = game.discard(0);
  ASSERT_THAT(idsOf(left), ElementsAre(2, 3));
  EXPECT_EQ(left[1].confidence, 0.0f);
}

// The points have no area, so they may share one place without counting as overlapping. With 102
// hands held, a discard brings the next one into the reported hundred: first id 100, then id 101.
TEST(HandLimits, AtMostAHundredHandsAreReported) {
  Game game(102);
  const Frame blank;
  const Rect point = {0.5f, 0.5f, 0.0f, 0.0f};
  EXPECT_EQ(game.process(blank, std::vector(100, point)).size(), 100u);
  EXPECT_EQ(game.process(blank, {point, point}).size(), 100u);
  EXPECT_EQ(game.discard(0).back().id, 100u);
  EXPECT_EQ(game.discard(1).back().id, 101u);
}

// The seeding frame counts as reported. A limit of 0 drops the hand in the first frame after it,
// limits of 1 and 5 give two frames more than the limit, and a negative limit keeps the hand for
// the whole run of 20.
TEST_F(HandInterface, AStillHandLastsForKeepFrames) {
  const struct { int32_t keepFrames, framesReported; } cases[] = {{0, 1}, {1, 3}, {5, 7}, {-1, 20}};
  for (const auto& c : cases) {
    game.restart();
    game.param.keepFrames = c.keepFrames;
    int32_t reported = game.process(blank, {kMiddle}).size();
    for (int frame = 1; frame < 20; ++frame) {
      reported += game.process(blank).size();
    }
    EXPECT_EQ(reported, c.framesReported) << "keepFrames " << c.keepFrames;
  }
}

// The third hand spans 0.25 to 0.375 and shares half its area with kLeft. An overlap equal to the
// limit is allowed, so nothing happens at 0.5. At 0.49 both partners go, not just the newer one,
// and kRight remains.
TEST_F(HandInterface, OverlappingHandsAreBothDropped) {
  const Rect halfOnLeft = {0.3125f, 0.5f, 0.125f, 0.25f};
  game.param.maxOverlap = 0.5f;
  EXPECT_THAT(idsAfter({kLeft, kRight, halfOnLeft}), ElementsAre(0, 1, 2));
  EXPECT_THAT(idsAfter(), ElementsAre(0, 1, 2));
  game.param.maxOverlap = 0.49f;
  EXPECT_THAT(idsAfter(), ElementsAre(1));
}

// The failing calls name hand 0, except for the one with the unknown id 2. That hand 0 is still
// there at the end shows that none of them removed it before failing.
TEST_F(HandInterface, ARefusedDiscardChangesNothing) {
  game.process(blank, {kLeft, kRight});
  HandTrackerHand out;
  int32_t count = kUntouched;
  EXPECT_EQ(handTrackerDiscardHand(0, &out, 1, &count, nullptr), kError);
  EXPECT_EQ(handTrackerDiscardHand(0, &out, 1, nullptr, context), kError);
  EXPECT_EQ(handTrackerDiscardHand(0, nullptr, 1, &count, context), kError);
  EXPECT_EQ(handTrackerDiscardHand(0, &out, 0, &count, context), kError);
  EXPECT_EQ(handTrackerDiscardHand(2, &out, 1, &count, context), kError);
  EXPECT_EQ(count, kUntouched);
  EXPECT_THAT(idsOf(game.discard(1)), ElementsAre(0));
}

// Width and pitch may be 1 to 1280 and height 1 to 800. The four trailing values must lie in 0 to
// 1, and NaN is refused.
TEST_F(HandInterface, DepthImageChecks) {
  game.process(blank, {kMiddle});
  const std::vector<int16_t> samples(1280 * 800);
  const int16_t* buffer = samples.data();
  const HandTrackerDepthImage refused[] = {
      {nullptr, 1, 1, 1, 0, 0, 1, 1},   {buffer, 0, 1, 1, 0, 0, 1, 1},
      {buffer, 1281, 1, 1, 0, 0, 1, 1}, {buffer, 1, 0, 1, 0, 0, 1, 1},
      {buffer, 1, 801, 1, 0, 0, 1, 1},  {buffer, 1, 1, 0, 0, 0, 1, 1},
      {buffer, 1, 1, 1281, 0, 0, 1, 1}, {buffer, 1, 1, 1, -0.1f, 0, 1, 1},
      {buffer, 1, 1, 1, 0, kNan, 1, 1}, {buffer, 1, 1, 1, 0, 0, 1.1f, 1},
      {buffer, 1, 1, 1, 0, 0, 1, kNan},
  };
  for (const auto& depth : refused) {
    EXPECT_EQ(handTrackerSetDepthImage(0, &depth, context), kError) << "case " << &depth - refused;
  }
  // The pitch is not compared with the width, as the second entry shows, and the third shows that
  // the trailing values need not be in ascending order.
  const HandTrackerDepthImage accepted[] = {
      {buffer, 1280, 800, 1280, 0, 0, 1, 1},
      {buffer, 100, 100, 1, 0, 0, 1, 1},
      {buffer, 1, 1, 1, 0.5f, 1, 0.5f, 0},
  };
  for (const auto& depth : accepted) {
    EXPECT_EQ(handTrackerSetDepthImage(0, &depth, context), 0) << "case " << &depth - accepted;
  }
  EXPECT_EQ(handTrackerSetDepthImage(0, nullptr, context), kError);
  EXPECT_EQ(handTrackerSetDepthImage(0, accepted, nullptr), kError);
  EXPECT_EQ(handTrackerSetDepthImage(1, accepted, context), kError);
}

TEST_F(HandInterface, HintChecks) {
  game.process(blank, {kMiddle});
  const HandTrackerHandHint refused[] = {
      {-0.1f, 0, 0, 0, 0}, {0, 1.1f, 0, 0, 0},         {0, 0, kNan, 0, 0}, {0, 0, 0, 1.1f, 0},
      {0, 0, 0, 0, -1},    {0, 0, 0, 0, 1'000'000.1f}, {0, 0, 0, 0, kNan},
  };
  for (const auto& hint : refused) {
    EXPECT_EQ(handTrackerSetHandHint(0, &hint, context), kError) << "case " << &hint - refused;
  }
  const HandTrackerHandHint largest = {1, 1, 1, 1, 1'000'000};
  EXPECT_EQ(handTrackerSetHandHint(0, &largest, context), 0);
  EXPECT_EQ(handTrackerSetHandHint(0, nullptr, context), kError);
  EXPECT_EQ(handTrackerSetHandHint(0, &largest, nullptr), kError);
  EXPECT_EQ(handTrackerSetHandHint(1, &largest, context), kError);
}

// The region is square in shares of the image, not in pixels. A 160 x 30 window gives 160 / 640 =
// 0.25, the larger share. A side shorter than twice its minimum sets the size instead: a minimum
// of 32 gives 64 / 400 = 0.16, less than before. A region of 1.5 can't fit, so it is pushed back
// to end at 1 and starts at -0.5. The last minimum is so negative that subtracting it from 160
// would overflow.
TEST_F(HandInterface, RegionIsASquareInsideTheImage) {
  const struct {
    const char* what;
    Disc centre;  // of a window of 160 x 30 pixels
    int32_t minWidth, minHeight;
    std::array<float, 4> region;
  } cases[] = {
      {"covers the window", {320, 200}, 10, 10, {0.375f, 0.375f, 0.625f, 0.625f}},
      {"enlarging can shrink", {320, 200}, 32, 32, {0.42f, 0.42f, 0.58f, 0.58f}},
      {"wider", {320, 200}, 160, 0, {0.25f, 0.25f, 0.75f, 0.75f}},
      {"pushed inside", {0, 400}, 0, 0, {0.0f, 0.75f, 0.25f, 1.0f}},
      {"too large", {320, 200}, 0, 300, {-0.5f, -0.5f, 1.0f, 1.0f}},
      {"no overflow", {320, 200}, INT32_MIN + 160, 0, {0.375f, 0.375f, 0.625f, 0.625f}},
  };
  // Without this the default scale of 1.1 would enlarge the window beyond the 160 x 30 pixels that
  // the cases count on.
  game.param.windowScale = 1.0f;
  float x0, y0, x1, y1;
  for (const auto& c : cases) {
    game.restart();
    game.process(blank, {seedAt(c.centre, 160, 30)});
    ASSERT_EQ(handTrackerGetHandRegion(0, c.minWidth, c.minHeight, &x0, &y0, &x1, &y1, context), 0);
    EXPECT_THAT((std::array{x0, y0, x1, y1}), Pointwise(FloatNear(1e-6f), c.region)) << c.what;
  }
  EXPECT_EQ(handTrackerGetHandRegion(1, 0, 0, &x0, &y0, &x1, &y1, context), kError);
  EXPECT_EQ(handTrackerGetHandRegion(0, 0, 0, &x0, &y0, &x1, &y1, nullptr), kError);
  EXPECT_EQ(handTrackerGetHandRegion(0, 0, 0, nullptr, &y0, &x1, &y1, context), kError);
  EXPECT_EQ(handTrackerGetHandRegion(0, 0, 0, &x0, nullptr, &x1, &y1, context), kError);
  EXPECT_EQ(handTrackerGetHandRegion(0, 0, 0, &x0, &y0, nullptr, &y1, context), kError);
  EXPECT_EQ(handTrackerGetHandRegion(0, 0, 0, &x0, &y0, &x1, nullptr, context), kError);
}

}  // namespace
}  // namespace qev::hand::test
