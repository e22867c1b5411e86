/*
 * Checks head pose, attribute and age estimation on drawn faces whose answers are known
 * beforehand. A Sitter supplies the image, face record and points, a model spec is turned into a
 * blob, and AttributesCall or AgeCall hands both to the C interface and keeps the output for the
 * assertions. Prefilled outputs show what a call has left alone. Random attribute records are
 * compared with separately computed scores, and tables of edited specs show which models
 * preparation takes. The age tests also cover the running distribution and the engine used
 * directly.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "analysis.h"
#include "estimators/age_estimator.h"
#include "estimators/attribute_estimator.h"
#include "support/estimator_models.h"

namespace qev::face::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatNear;
using ::testing::Pointwise;
using Range = std::array<uint8_t, 2>;

// The blob is made once in the constructor, but a test may change call.sitter and run again, as
// the pose test does with the yaw.
struct AttributesCall : Analysis {
  AttributesCall(const Sitter& subject, const AttributeModelSpec& spec)
      : Analysis(subject, spec.toBlob(), faceAttributesWorkSize) {}

  // The default capacity is the length of attributes; a larger one would let the library write
  // past the vector.
  int32_t run(int32_t capacity = 12) {
    return faceEstimateAttributes(pixels, width, height, stride, modelData, face, points,
                                  pointCount, attributes.data(), capacity, &count, workData,
                                  workSize);
  }

  // The ids start as kUntouched so that a slot the library did not write can be told from a real
  // result.
  std::vector<FaceAttribute> attributes = std::vector<FaceAttribute>(12, {kUntouched, 0});
  // Starts as kUntouched because a failed run must leave it alone, which a start value of 0 could
  // not show.
  uint32_t count = kUntouched;
};

struct AgeCall : Analysis {
  AgeCall(const Sitter& subject, const AgeModelSpec& spec)
      : Analysis(subject, spec.toBlob(), faceAgeWorkSize) {}

  int32_t run() {
    return faceEstimateAge(pixels, width, height, stride, modelData, face, points, pointCount,
                           range.data(), workData, workSize);
  }

  // Starts as zeros, which the tests expect to find again after a failed run.
  Range range = {};
};

// A failed run is recorded but does not stop the test, so the caller still compares whatever is in
// the range.
Range ageOf(const Sitter& sitter, const AgeModelSpec& spec) {
  AgeCall call(sitter, spec);
  EXPECT_EQ(call.run(), 0);
  return call.range;
}

// Rolled, and with its right eye nearly shut.
DrawnFace winking() {
  DrawnFace face = {{80, 60}, 100, 0.3f};
  face.look.rightEye.radiusY = 4;
  return face;
}

TEST(PoseTest, ReportsRecordAnglesAndClockwiseCorners) {
  // The view turns by -0.3 about z, 0.2 about x and -0.4 about y. The exported angles come as
  // roll, pitch, yaw with the first and last negated, hence 0.3, 0.2, 0.4 below.
  const HeadView view = {-0.3f, 0.2f, -0.4f, 0.5f, {100, 40}};
  // In the 200 x 100 image this box starts at pixel 50 and is 100 x 100 pixels. Points are
  // relative to the box, so pixel x becomes (x - 50) / 100.
  const FaceRecord face = {0.25f, 0, 0.5f, 1, 0, 0, 0, 0};
  // Three entries that must not disturb the fit come first; the four projected points follow at
  // index 3 to 6.
  std::vector<FacePartPoint> points = {{kPartMouth, 0, 0, 0}, {kPartNone, 9, 9, 0}, {137, 0, 0, 0}};
  for (uint32_t i = 0; i < 4; ++i) {
    const Position pixel = view.project(kReferenceHead[i]);
    points.push_back({i + 1, (pixel.x - 50) / 100, pixel.y / 100, 0});
  }
  float angles[3];
  float corners[8];
  const auto estimate = [&](const FaceRecord& record, int32_t count, int32_t width = 200) {
    return faceEstimatePose(width, 100, &record, points.data(), count, angles, corners);
  };
  ASSERT_EQ(estimate(face, 7), 0);
  EXPECT_THAT(angles, Pointwise(FloatNear(1e-4f), {0.3, 0.2, 0.4}));
  // The eye midpoint is at (100 - 50) / 100 = 0.5 of the box, so this ties the positive yaw to a
  // nose on the right.
  EXPECT_GT(points[5].x, 0.55f) << "the nose has moved right";
  // The expected corners use the roll, scale and eye midpoint but no pitch or yaw: the frame stays
  // flat however the head turns.
  const HeadView flat = {view.aboutZ, 0, 0, view.scale, view.eyeMidpoint};
  int32_t index = 0;
  for (const auto [x, y] :
       {Point{-84.5f, -66.05f}, {84.5f, -66.05f}, {84.5f, 102.95f}, {-84.5f, 102.95f}}) {
    // The output holds four x values and then four y values, as fractions of the whole image and
    // not of the face box. The index moves on only in the second check, so the order of the two
    // matters.
    EXPECT_NEAR(corners[index], flat.project({x, y, 0}).x / 200, 1e-4f);
    EXPECT_NEAR(corners[4 + index++], flat.project({x, y, 0}).y / 100, 1e-4f);
  }

  // Five entries are the three fillers and the first two projected points, so the other two parts
  // are not found.
  EXPECT_EQ(estimate(face, 5), FACE_ERROR_INVALID_POINTS);
  EXPECT_EQ(estimate(face, -1), FACE_ERROR_INVALID_POINTS);
  // The width of 2.01 is reported although no points are passed, so the record is checked before
  // the parts are looked for.
  EXPECT_EQ(estimate({0, 0, 2.01f, 1, 0, 0, 0, 0}, 0), FACE_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(estimate(face, 7, 0), FACE_ERROR_INVALID_ARGUMENT);
  // This entry has the id 137 and was no obstacle to the first call, yet its coordinates are still
  // checked.
  points[2].x = 1.6f;
  EXPECT_EQ(estimate(face, 7), FACE_ERROR_OUT_OF_RANGE);
}

TEST(AttributesTest, SeesAWinkAndASmile) {
  DrawnFace face = winking();
  face.look.mouth.radiusX = 42;
  AttributesCall call(face, drawnFaceAttributes());
  ASSERT_EQ(call.run(), 0);
  ASSERT_EQ(call.count, 3u);
  const auto is = [](uint32_t id, float score) {
    return testing::FieldsAre(id, FloatNear(score, 12));
  };
  EXPECT_THAT(call.attributes[0], is(kAttributeSmile, 90));
  EXPECT_THAT(call.attributes[1], is(kAttributeRightEyeOpen, 5));
  EXPECT_THAT(call.attributes[2], is(kAttributeLeftEyeOpen, 50));
  // Only the slots below count are written.
  EXPECT_EQ(call.attributes[3].id, kUntouched);
  // Room is checked against eight even though this model reports three results. The default spec
  // in a later test accepts a capacity of one.
  EXPECT_EQ(call.run(7), FACE_ERROR_INVALID_ARGUMENT) << "the variant wants room for eight";
}

TEST(AttributesTest, EachRecordSeesItsOwnFormatAndMirroring) {
  Random random(1);
  AttributeModelSpec spec;
  // Eight records is the most that one call reports, so each record's score can be found at its
  // own index.
  for (int32_t i = 0; i < 8; ++i) {
    spec.records.push_back({});
  }
  for (int32_t trial = 0; trial < 12; ++trial) {
    // The 12 trials go through alignment types 1 to 6 twice. All start at 64 x 64, since type 6 is
    // refused at other sizes.
    AttributeSpec record = {.faceWidth = 64, .faceHeight = 64, .alignType = trial % 6 + 1};
    for (AttributeSpec& next : spec.records) {
      // The format changes for about one record in four and otherwise carries over, so neighbours
      // with the same format and neighbours with different ones both occur.
      if (random.between(0, 3) == 0) {
        record = {.faceWidth = 20,
                  .faceHeight = random.between(20, 21),
                  .alignType = random.between(1, 2)};
      }
      record.mirror = random.between(0, 1);
      record.tree.featurePlanes = random.between(0, 1);
      record.tree.scoreDivisor = 2;
      // Sample offsets must stay below this size. Feature planes make the window four times as
      // large: 64 x 64 gives 16384 bytes instead of 4096.
      const int32_t bytes =
          record.faceWidth * record.faceHeight * (record.tree.featurePlanes ? 4 : 1);
      record.tree.records[0].node = randomNode(random, std::array{1, 2, 31}[trial % 3], 60, bytes);
      next = record;
    }
    AttributesCall call(winking(), spec);
    ASSERT_EQ(call.run(), 0);
    for (int32_t i = 0; i < 8; ++i) {
      const AttributeSpec& r = spec.records[i];
      // The expected score starts from a face normalized afresh for this record, so a face wrongly
      // carried over from the record before would show up.
      const Image face = normalized(call.sitter.located(), r.faceWidth, r.faceHeight, r.alignType);
      const auto window = windowOf(face, r.mirror, r.tree.featurePlanes);
      // Doubling the score undoes the divisor of 2 set above.
      EXPECT_EQ(2 * call.attributes[i].score,
                expectedScore(r.tree.records[0].node, window.data(), 0))
          << "trial " << trial << ", record " << i;
    }
  }
}

TEST(AttributesTest, ReportsAtMostEightUnderTheirPublicIds) {
  AttributeModelSpec spec;
  // Nine records, one more than can be reported, so the last one, 17, does not appear. Stored ids
  // are translated: 2 becomes 4, 5 becomes 7 and 10 becomes 8, while 1, 6 and 23 give 0.
  for (const int32_t id : {1, 2, 5, 6, 10, 21, 22, 23, 17}) {
    spec.records.push_back({.id = id});
  }
  AttributesCall call({}, spec);
  ASSERT_EQ(call.run(), 0);
  std::vector<uint32_t> ids(call.count);
  std::transform(&call.attributes[0], &call.attributes[call.count], ids.begin(),
                 std::mem_fn(&FaceAttribute::id));
  EXPECT_THAT(ids, ElementsAre(0, 4, 7, 0, 8, 9, 10, 0));
  // For this model a small capacity cuts the list short instead of failing.
  ASSERT_EQ(call.run(1), 0);
  EXPECT_EQ(call.count, 1u);
  // That is 6400 + 5120 + 192 = 11712 bytes for the 160 x 120 image.
  EXPECT_EQ(call.workSize, 160 * 120 / 3 + 5 * 32 * 32 + 192);

  EXPECT_EQ(convertAttributeName("RGazePitchBEye"), 22u);
  EXPECT_EQ(convertAttributeName("smile"), 0u);
  EXPECT_STREQ(convertAttributeName(8u), "Group3");
  EXPECT_STREQ(convertAttributeName(23u), "(Undef)");
}

TEST(AttributesTest, OnlyRecordsThatCoverThePoseCount) {
  // The second record has an alignment type that cannot run, which goes unnoticed until a pose
  // falls in its range.
  AttributesCall call(
      {}, {.records = {{.poses = {-0.3f, 0.3f}}, {.alignType = 7, .poses = {0.5f, 1}}}});
  // Ranges include their lower end but not their upper: 0.3 is outside the first record, while 0.5
  // reaches the second and -0.3 the first. The success comes last because the same call is reused
  // and count must still be untouched in the failing rounds.
  for (const auto& [yaw, result] :
       {std::pair{0.3f, FACE_ERROR_OUT_OF_RANGE}, {0.5f, FACE_ERROR_INVALID_MODEL}, {-0.3f, 0}}) {
    call.sitter.record.yaw = yaw;
    EXPECT_EQ(call.run(), result);
    EXPECT_EQ(call.count, result == 0 ? 1 : kUntouched);
  }
}

TEST(AttributesTest, RefusesOnlyModelsThatCannotRun) {
  const auto tree = [](AttributeModelSpec& m) -> TreeSpec& { return m.records[2].tree; };
  // Entries that end in true must be accepted, the others refused. A window width of -1 passes
  // because attribute samples are bounded by the face size of the record, not by the window of the
  // tree.
  expectVerdicts<AttributeModelSpec>(
      drawnFaceAttributes(), preparedBy(prepareAttributeModel),
      {{"no records", [](auto& m) { m.records.clear(); }, true},
       {"no pixels", [](auto& m) { m.records.push_back({.faceWidth = 0}); }},
       {"type 6 at another size", [](auto& m) { m.records.push_back({.alignType = 6}); }},
       {"samples beyond the face", [](auto& m) { m.records[2].faceHeight = 38; }},
       {"a window that nothing reads", [&](auto& m) { tree(m).windowWidth = -1; }, true},
       {"no root", [&](auto& m) { tree(m).records.clear(); }},
       {"a root with children", [&](auto& m) { tree(m).records[0].children = {0}; }},
       {"another format's code", [&](auto& m) { tree(m).records[0].node.code = 7; }}});

  // Five times this area is 2^64 and a little.
  OddBuffer huge(
      AttributeModelSpec{.records = {{.faceWidth = 1920767767, .faceHeight = 1920767767}}}
          .toBlob());
  // A product that wrapped would come out as a small, believable size, so the overflow must be
  // found and answered with 0.
  EXPECT_EQ(faceAttributesWorkSize(8, 8, 8, huge.data()), 0u);
}

TEST(AgeTest, DescendsToARangeWithTheUpperAgeFirst) {
  for (const auto& [mouthRadius, range] :
       {std::pair{18, Range{9, 5}}, {30, {30, 20}}, {42, {70, 50}}}) {
    DrawnFace face = winking();
    face.look.mouth.radiusX = mouthRadius;
    EXPECT_EQ(ageOf(face, drawnFaceAges()), range);
  }
  // That is 6400 + 20480 = 26880 bytes.
  EXPECT_EQ(AgeCall({}, drawnFaceAges()).workSize, 160 * 120 / 3 + 5 * 64 * 64);
}

// Says {1, 1} if the eye on the left of the face image is open, else {2, 2}.
AgeSpec eyeTest() {
  AgeSpec record = {.tree = drawnFaceAttributes().records[1].tree,
                    .labels = {{0, 0}, {1, 1}, {2, 2}}};
  // Adds two leaves behind the copied root. Labels are looked up by record index, so there must be
  // one for each record, including the root, whose {0, 0} is not a result.
  record.tree.records.resize(3);
  record.tree.records[0].children = {1, 2};
  record.tree.records[0].margins = {7, 6};
  return record;
}

TEST(AgeTest, TheLastRecordThatCoversTheFittedPoseWins) {
  AgeModelSpec spec = {{drawnFaceAges().records[0], eyeTest()}};
  Sitter sitter(winking());
  sitter.record.yaw = 3;  // not read
  // Both records cover the pose. The second one wins, and the wink has shut the eye it looks at.
  EXPECT_EQ(ageOf(sitter, spec), (Range{2, 2}));
  // Mirroring record 1 brings the open eye to the left of the face image, which turns {2, 2} into
  // {1, 1}.
  spec.records.push_back({.mirror = {{1, 0x500000001}}});  // only the low half is an index
  EXPECT_EQ(ageOf(sitter, spec), (Range{1, 1}));
  // Refers to record 2, itself a mirror, so references may form a chain. The result {70, 50} can
  // come only from the labels of record 0.
  spec.records.push_back({.mirror = {{2, 0}}});
  EXPECT_EQ(ageOf(sitter, spec), (Range{70, 50}));
  // Alignment type 0 cannot run, but the fitted yaw is still below 0.1, so the record is passed
  // over.
  spec.records.push_back({.alignType = 0, .poses = {0.1f, 1}, .mirror = {{0, 0}}});
  EXPECT_EQ(ageOf(sitter, spec), (Range{70, 50}));

  // Only the point moves, not the picture. The fitted yaw now falls in the range of the record
  // with type 0, which makes the run fail.
  sitter.points[2].x += 0.1f;  // a nose to the right is a positive yaw
  AgeCall unknownType(sitter, spec);
  EXPECT_EQ(unknownType.run(), FACE_ERROR_INVALID_MODEL);
  spec.records = {eyeTest()};
  spec.records[0].poses.yawMax = 0.1f;
  AgeCall uncovered(sitter, spec);
  EXPECT_EQ(uncovered.run(), FACE_ERROR_OUT_OF_RANGE);
  EXPECT_EQ(unknownType.range, Range{});
}

TEST(AgeTest, AlignType3DoublesTheRoll) {
  AgeModelSpec spec = {{eyeTest()}};
  spec.records[0].alignType = 3;
  for (const float drawnRoll : {-0.5f, 0.5f}) {
    // The points say 0.5 both times, so the face that comes out upright is the other one.
    Sitter sitter({{80, 60}, 80, 0.5f});
    const Position eyes = sitter.drawn.toImage({0, 0});
    sitter.image = drawScene(160, 120, {{eyes, 80, drawnRoll}});
    // The drawing at 0.5 ends up a full radian from upright, so the eye test misses the open eye
    // and answers 2.
    EXPECT_EQ(ageOf(sitter, spec)[0], drawnRoll < 0 ? 1 : 2);
  }
}

TEST(AgeTest, RefusesOnlyModelsThatCannotRun) {
  const auto records = [](AgeModelSpec & m) -> auto& { return m.records[1].tree.records; };
  // Puts a new record 3 in place of the second leaf and gives it a label, so that only the
  // children passed in decide the verdict.
  const auto addBranch = [&](AgeModelSpec& m, std::vector<int32_t> children) {
    records(m)[0].children[1] = 3;
    records(m).push_back({.children = std::move(children)});
    m.records[1].labels.push_back({});
  };
  expectVerdicts<AgeModelSpec>(
      {{eyeTest(), eyeTest(), {.mirror = {{1, 1}}}}}, preparedBy(prepareAgeModel),
      {{"a mirror of itself", [](auto& m) { m.records[2].mirror->treeOf = 2; }},
       {"a negative mirror", [](auto& m) { m.records[2].mirror->labelsOf = -1; }},
       {"a mirror of type 6", [](auto& m) { m.records[2].alignType = 6; }, true},
       {"a mirror of type 6 at another size",
        [](auto& m) {
          m.records[2].alignType = 6;
          // The mirror takes its face size from the window of record 1, so a change there makes
          // type 6 unusable in record 2.
          m.records[1].tree.windowHeight = 65;
        }},
       {"an empty tree", [](auto& m) { m.records[1] = {}; }},
       {"samples beyond the face", [](auto& m) { m.records[1].tree.windowHeight = 38; }},
       {"one child", [&](auto& m) { records(m)[0].children = {1}; }},
       {"a dead end", [&](auto& m) { records(m)[1].storedChildCount = -1; }},
       {"a child out of range",
        [&](auto& m) {
          // The new record is number 3, so 4 is the first index past the end.
          addBranch(m, {1, 4});
        }},
       {"a cycle",
        [&](auto& m) {
          addBranch(m, {1, 0});
        }},
       {"branches that join",
        [&](auto& m) {
          // Two links to one leaf do no harm, and the third child of -5 passes because a branch
          // follows only its first two.
          addBranch(m, {1, 1, -5});
        },
        true},
       {"a cycle that nothing reaches",
        [&](auto& m) {
          addBranch(m, {3, 3});
          // With the root back on its old leaves, the record that loops to itself cannot be
          // reached.
          records(m)[0].children[1] = 2;
        },
        true},
       {"too few shared labels", [&](auto& m) {
          addBranch(m, {1, 2});
          // The shared tree now has four records, but record 0 has just three labels.
          m.records[2].mirror->labelsOf = 0;
        }}});
}

TEST(AgeTest, TheDistributionIsARunningMeanOfBellCurves) {
  AgeDistribution mean = {};
  const auto add = [&](Range range) {
    uint32_t age = kUntouched;
    EXPECT_EQ(faceAgeRangeToDistribution(range.data(), &mean, &age), 0);
    return age;
  };
  // A range without width has no spread to draw a curve with, so it answers 0 and is not counted.
  EXPECT_EQ(add({40, 40}), 0u);
  EXPECT_EQ(mean.count, 0);
  // The order of the two ends does not matter. The half width of 5 times the factor 1.216545 for
  // the twenties gives a spread of 6.0827, and 0.3989423 / 6.0827 = 0.065586 at the centre.
  for (const Range range : {Range{30, 20}, {20, 30}}) {
    EXPECT_EQ(add(range), 25u);
    EXPECT_NEAR(mean.bins[25], 0.065586f, 1e-6f);
    EXPECT_NEAR(std::accumulate(mean.bins, mean.bins + 81, 0.0f), 1, 1e-3f);
  }
  EXPECT_EQ(add({71, 70}), 70u) << "the first of two equal bins";
  // Two of the three curves peak here and the one at 70.5 adds practically nothing, so the mean
  // falls to two thirds.
  EXPECT_NEAR(mean.bins[25], 0.065586f * 2 / 3, 1e-6f);
  EXPECT_EQ(mean.count, 3);

  // Each decade has its own factor on the spread.
  const float factors[] = {1.010101f,  0.8084074f, 1.216545f, 1.519757f,
                           0.8090615f, 0.9363296f, 1.074114f, 1.074114f};
  for (int32_t decade = 0; decade < 8; ++decade) {
    // Decade 0 is tested at 9, because a centre of 0 would need a lower age of -1, which wraps to
    // 255.
    const auto centre = static_cast<uint8_t>(decade == 0 ? 9 : 10 * decade);
    // Without the reset the curves of earlier decades would be averaged in.
    mean = {};
    add({uint8_t(centre + 1), uint8_t(centre - 1)});
    EXPECT_NEAR(mean.bins[centre], 0.3989423f / factors[decade], 1e-6f);
  }
  uint32_t age = 0;
  EXPECT_EQ(faceAgeRangeToDistribution(nullptr, &mean, &age), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(AgeTest, TheEngineAlsoTakesAListOfParts) {
  AgeCall call({}, drawnFaceAges());
  const AgeModel* model = nullptr;
  prepareAgeModel(call.modelData, &model);
  AgeEstimator estimator;
  estimator.setModel(model);
  estimator.attachWork(call.workSize, call.work.data());
  // The block is declared before the pool and the pool before the list, so each outlives what is
  // built on it.
  std::vector<uint8_t> block(128);
  PartResultPool pool(block);
  PartResultList parts(pool);
  const LocatedFace face = call.sitter.located();
  AgeLabel label = {};
  for (int32_t i = 0; i < 4; ++i) {
    // Tried with none, one, two and three parts before the next is added; the estimate works only
    // once all four are there.
    EXPECT_EQ(estimator.estimate(face.image, face.info, parts, &label), EngineResult::kMissingPart);
    parts.append({kMainPartIds[i], {call.points[i].x, call.points[i].y}, 1});
  }
  EXPECT_EQ(estimator.estimate(face.image, face.info, parts, &label), EngineResult::kOk);
  EXPECT_EQ(label.lower, 20);
}

}  // namespace
}  // namespace qev::face::test
