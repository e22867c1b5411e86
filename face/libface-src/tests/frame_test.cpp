/*
 * Checks the small helpers for work memory, pooled lists, argument ranges, score curves, name
 * conversion and pose angles with hand-computed values. The tests share no state, so they can run
 * in any order. The pose test has no table of expected angles: it applies both angle sets as
 * rotations to the unit vectors and compares where these land.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "classifiers/node_classifier.h"
#include "detector/face_detector.h"
#include "frame/arguments.h"
#include "frame/pooled_list.h"
#include "frame/pose_angles.h"
#include "frame/score_curve.h"
#include "frame/work_arena.h"
#include "support/odd_buffer.h"
#include "support/random.h"

namespace qev::face::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();

TEST(WorkArena, ChecksTheNeedAndReleasesInReverse) {
  WorkArena arena;
  EXPECT_FALSE(arena.attach(100, nullptr));
  EXPECT_EQ(arena.check(0), EngineResult::kNoWork);
  uint8_t buffer[100];
  ASSERT_TRUE(arena.attach(100, buffer));
  EXPECT_EQ(arena.check(100), EngineResult::kOk);
  EXPECT_EQ(arena.check(101), EngineResult::kWorkTooSmall);
  // The need is one more than 2 to the power of 32. Cut to 32 bits it would be 1 and would wrongly
  // fit.
  EXPECT_EQ(arena.check(0x100000001), EngineResult::kWorkTooSmall);
  {
    // Blocks are laid end to end without alignment, so the second starts at byte 7 and 100 - 7 -
    // 10 = 83 bytes remain. The inner scope destroys the second before the first.
    const ArenaBlock first(arena, 7);
    const ArenaBlock second(arena, 10);
    EXPECT_EQ(second.data(), buffer + 7);
    EXPECT_EQ(arena.remaining(), 83);
  }
  EXPECT_EQ(arena.remaining(), 100);
}

struct Entry {
  int32_t score;
  int32_t tag;
};

std::vector<int32_t> tagsOf(const PooledList<Entry>& list) {
  std::vector<int32_t> tags;
  for (const Entry& entry : list) {
    tags.push_back(entry.tag);
  }
  return tags;
}

TEST(PooledList, SharesItsPoolAndDropsWhatDoesNotFit) {
  // Room for four nodes. The list holds three, so only one copy fits, and that node returns to the
  // pool when the copies go out of scope.
  OddBuffer block(4 * 24);
  NodePool<Entry> pool({block.data(), 4 * 24});
  PooledList<Entry> list(pool);
  for (int32_t tag = 1; tag <= 3; ++tag) {
    list.append({0, tag});
  }
  {
    PooledList<Entry> copies(pool);
    copies.appendAll(list);
    EXPECT_THAT(tagsOf(copies), ElementsAre(1));
  }
  // Keeping only tag 2 frees two nodes, so three are free: tags 4, 5 and 6 fit and 7 is dropped.
  list.removeIf([](const Entry& entry) { return entry.tag != 2; });
  for (const Entry entry : {Entry{0, 4}, Entry{5, 5}, Entry{-1, 6}, Entry{9, 7}}) {
    list.append(entry);
  }
  EXPECT_THAT(tagsOf(list), ElementsAre(2, 4, 5, 6));

  // Swapping the best to the front moves the first entry behind its equal.
  list.sortDescending(&Entry::score);
  EXPECT_THAT(tagsOf(list), ElementsAre(5, 4, 2, 6));
}

TEST(Arguments, MainPoints) {
  const auto read = [](std::vector<FacePartPoint> points) {
    MainPoints out;
    return readMainPoints(points.data(), points.size(), &out);
  };
  const auto withLast = [&](uint32_t type, float x, float y) {
    return read({{1, 0, 0, 1}, {2, 0, 0, 1}, {3, 0, 0, 1}, {type, x, y, 1}});
  };
  EXPECT_EQ(withLast(4, 1.5f, -0.5f), 0);
  EXPECT_EQ(withLast(4, 1.5001f, 0), FACE_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(withLast(4, 0, kNan), FACE_ERROR_OUT_OF_RANGE);
  // The range is checked before the type is found to be unknown.
  EXPECT_EQ(withLast(7, 0, -0.51f), FACE_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(withLast(7, 0, 0), FACE_ERROR_INVALID_POINTS);
  // A point of type 0 is skipped without a range check, which leaves a main point missing.
  EXPECT_EQ(withLast(0, 5, 5), FACE_ERROR_INVALID_POINTS);
  EXPECT_EQ(withLast(1, 0, 0), FACE_ERROR_INVALID_POINTS);
  // The wrong count is reported before the coordinates of 9 are looked at.
  EXPECT_EQ(read({{1, 9, 9, 1}}), FACE_ERROR_INVALID_POINTS);

  // Points are placed by their type, not by their position in the input.
  const FacePartPoint reversed[] = {{4, 0, 1, 1}, {3, 0, 0.75f, 1}, {2, 1, 0, 1}, {1, 0.5f, 0, 1}};
  MainPoints points;
  ASSERT_EQ(readMainPoints(reversed, 4, &points), 0);
  EXPECT_THAT(points,
              FieldsAre(FieldsAre(0.5f, 0), FieldsAre(1, 0), FieldsAre(0, 0.75f), FieldsAre(0, 1)));
}

TEST(Arguments, FaceSize) {
  const auto accepts = [](float width, float height) {
    // The NaN and the -9 show that the first two fields have no part in the check.
    return isFaceSizeInRange({kNan, -9, width, height, 0, 0, 0, 0});
  };
  EXPECT_TRUE(accepts(0, 2));
  EXPECT_FALSE(accepts(1, 2.0001f));
  EXPECT_FALSE(accepts(-0.01f, 1));
  EXPECT_FALSE(accepts(kNan, 1));
}

TEST(ScoreCurve, InterpolatesBetweenKnotsAndIsFlatBeyond) {
  ScoreCurve curve;
  EXPECT_EQ(curve.map(-7), -7);
  // Two knots share x = 1, which makes a step. The value 1 takes the first of them, 20, while 2
  // lies halfway from 60 to 100 and gives 80.
  const StoredF32 x[] = {0, 1, 1, 3};
  const StoredF32 y[] = {10, 20, 60, 100};
  curve.set(4, x, y);
  const std::pair<float, float> cases[] = {{-5, 10}, {0.25f, 12.5f}, {1, 20}, {2, 80}, {7, 100}};
  for (const auto& [value, mapped] : cases) {
    EXPECT_EQ(curve.map(value), mapped);
  }
  EXPECT_EQ(curve.mapInverse(80), 2);
  EXPECT_EQ(curve.mapInverse(0), 0);
}

TEST(Names, ConvertBothWays) {
  EXPECT_EQ(convertStabilizeMode("STABLIZE_MERGE_OVERLAP"), StabilizeMode{2});
  EXPECT_EQ(convertStabilizeMode("stablize_local_search"), StabilizeMode{0});
  // The value 3 is written with the same name that reads back as 0.
  EXPECT_STREQ(convertStabilizeMode(StabilizeMode{3}), "STABLIZE_LOCAL_SEARCH");
  EXPECT_STREQ(convertStabilizeMode(StabilizeMode{4}), "(unknown)");
  EXPECT_EQ(convertWeakClassifierType("WC_PIXDIF_BINTREE"), WeakClassifierType{2});
  EXPECT_STREQ(convertWeakClassifierType(WeakClassifierType{0}), "WC_UNDEF");
  EXPECT_STREQ(convertWeakClassifierType(WeakClassifierType{3}), "(unknown)");
}

using Vector = std::array<double, 3>;
enum Axis { kX, kY, kZ };

// Right-handed.
Vector rotate(Axis axis, double angle, Vector vector) {
  double& first = vector[(axis + 1) % 3];
  double& second = vector[(axis + 2) % 3];
  // The pair holds both new values before either reference is assigned, so the second still uses
  // the old first.
  std::tie(first, second) = std::pair(std::cos(angle) * first - std::sin(angle) * second,
                                      std::sin(angle) * first + std::cos(angle) * second);
  return vector;
}

void expectSameRotation(const PoseAngles& view, const PoseAngles& record) {
  for (const Vector unit : {Vector{1, 0, 0}, Vector{0, 1, 0}, Vector{0, 0, 1}}) {
    // The innermost call acts first: pitch, then yaw, then roll. The record turns by roll, pitch
    // and yaw instead, with the signs of roll and yaw reversed.
    const Vector byView = rotate(kX, view.roll, rotate(kZ, view.yaw, rotate(kY, view.pitch, unit)));
    const Vector byRecord =
        rotate(kZ, -record.yaw, rotate(kY, record.pitch, rotate(kX, -record.roll, unit)));
    EXPECT_THAT(byView, testing::Pointwise(testing::DoubleNear(1e-5), byRecord));
  }
}

TEST(PoseAngles, BothConversionsKeepTheRotation) {
  Random random(1);
  for (int trial = 0; trial < 200; ++trial) {
    // The limit of 1.5 stays below a quarter turn, about 1.571. There the middle angle would leave
    // the other two ambiguous and the round trip could not be compared.
    const PoseAngles pose = {random.real(-1.5f, 1.5f), random.real(-1.5f, 1.5f),
                             random.real(-1.5f, 1.5f)};
    expectSameRotation(pose, convertPoseAngles(pose));
    expectSameRotation(convertPoseAnglesBack(pose), pose);
    const PoseAngles back = convertPoseAnglesBack(convertPoseAngles(pose));
    EXPECT_NEAR(back.roll, pose.roll, 1e-4f);
    EXPECT_NEAR(back.pitch, pose.pitch, 1e-4f);
    EXPECT_NEAR(back.yaw, pose.yaw, 1e-4f);
  }
}

}  // namespace
}  // namespace qev::face::test
