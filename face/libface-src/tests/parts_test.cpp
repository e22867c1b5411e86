/*
 * Tests the detection of face parts through the public calls, then the part names, the point fit
 * and the shape regularizer behind them. PartsCall holds a drawn face, a model and every argument
 * of a call, so that a test can change one field and call again. Trained models show that parts of
 * drawn faces are found; pinned parts, which report a chosen point, make positions, scores and
 * counts exact. The regularizer is reached only through the call for all parts, where a score of
 * -1 marks a point it has replaced.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>

#include "analysis.h"
#include "parts/part_model.h"
#include "parts/point_fit.h"
#include "parts/shape_regularizer.h"
#include "support/part_models.h"

namespace qev::face::test {
namespace {

using ::testing::Each;
using ::testing::FloatNear;
using ::testing::Pointwise;
using Parts = std::vector<FacePartPoint>;

// The kind of the model chooses the function that sizes the work block, so plain() and checked()
// go with "PART" and all() with the other kind.
struct PartsCall : Analysis {
  PartsCall(const Sitter& subject, const PartModelSpec& spec)
      : Analysis(subject, spec.toBlob(),
                 spec.kind == "PART" ? facePartsWorkSize : faceAllPartsWorkSize) {}

  int32_t plain() {
    return faceDetectParts(pixels, width, height, stride, modelData, stepX, stepY, face, out,
                           capacity, countOut, workData, workSize);
  }
  int32_t checked(const void* check) {
    return faceDetectPartsChecked(pixels, width, height, stride, modelData, check, stepX, stepY,
                                  face, out, capacity, countOut, workData, workSize);
  }
  int32_t all(const void* shapes = nullptr) {
    return faceDetectAllParts(pixels, width, height, stride, modelData, shapes, stepX, stepY, face,
                              out, capacity, countOut, workData, workSize);
  }

  // In pixels of the trained model's window, from where a point of the drawn face is.
  float errorOf(int32_t slot, Position units) const {
    const Position truth = sitter.drawn.toImage(units);
    const Point found =
        FaceInfo::from(*face).toPixels(Point{parts[slot].x, parts[slot].y}, width, height);
    return distance(found, pointOf(truth)) * kFrameSize / sitter.drawn.size / kPartWindowPixel;
  }

  // The marker in each slot shows whether a failed call wrote anything. `out` points into this
  // vector, so it must be declared after it and goes stale if the vector is resized.
  Parts parts = Parts(60, {kUntouched, 0, 0, 0});
  uint32_t count = kUntouched;
  int32_t stepX = 1;
  int32_t stepY = 1;
  FacePartPoint* out = parts.data();
  int32_t capacity = 60;
  uint32_t* countOut = &count;
};

void expectPart(const FacePartPoint& actual, const FacePartPoint& expected) {
  EXPECT_EQ(actual.type, expected.type);
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.score, expected.score, 1e-4f);
}

void expectMainPartsFound(const PartsCall& call) {
  const FaceLook& look = call.sitter.drawn.look;
  // A wrong count ends only this helper, not the test that called it; the failure is recorded all
  // the same.
  ASSERT_EQ(call.count, 4u);
  int32_t slot = 0;
  for (const Ellipse& part : {look.rightEye, look.leftEye, look.nose, look.mouth}) {
    EXPECT_EQ(call.parts[slot].type, slot + 1u);
    EXPECT_LT(call.errorOf(slot, part.centre), 1.5f) << "slot " << slot;
    ++slot;
  }
}

TEST(PartsTest, FindsThePartsOfShiftedScaledAndRolledFaces) {
  OddBuffer check(drawnFaceCheck().toBlob());
  Random random(1);
  for (int32_t trial = 0; trial < 40; ++trial) {
    SCOPED_TRACE(trial);
    const DrawnFace face = {{80, 60}, random.real(40, 100), random.real(-0.6f, 0.6f)};
    const float shift = 0.05f * face.size;
    // The detector is told about a face that is slightly wrong: up to 5 % of its size off in each
    // direction, 8 % too large or small and 0.05 radian turned. The results are still compared
    // with the face as drawn.
    const DrawnFace guess = {{80 + random.real(-shift, shift), 60 + random.real(-shift, shift)},
                             face.size * random.real(0.92f, 1.08f),
                             face.roll + random.real(-0.05f, 0.05f)};
    PartsCall call(Sitter(face, trial), trainedParts());
    call.sitter.record = guess.record(call.sitter.image);
    ASSERT_EQ(call.plain(), 0);
    expectMainPartsFound(call);
    ASSERT_EQ(call.checked(check.data()), 0);
    expectMainPartsFound(call);

    float angles[3];
    float corners[8];
    // The parts just found go on to the pose estimate, so this also checks that the output of one
    // call can serve as input to the other.
    ASSERT_EQ(faceEstimatePose(160, 120, call.face, call.out, 60, angles, corners), 0);
    EXPECT_NEAR(angles[0], face.roll, 0.1f);
  }
}

TEST(PartsTest, OnlyTheCheckedCallPassesOverADecoyMouth) {
  DrawnFace face = {{80, 50}, 70};
  // The real mouth is made unlike the trained one, so the ordinary mouth further down scores
  // better and attracts the plain call.
  face.look.mouth.radiusX = 28;
  face.look.mouth.radiusY = 10;
  // The lower half of another face shows below the chin, with a mouth of the usual size.
  const DrawnFace behind = {face.toImage({0, 52}), face.size};
  const Position decoy = {0, face.look.mouth.centre.y + 52};
  // The face behind has to be drawn first, so that the one in front covers its upper half. The
  // sitter's record and drawn face are then set to the front one, from which errorOf() measures.
  Sitter sitter(behind);
  drawFace(sitter.image, face);
  sitter.drawn = face;
  sitter.record = face.record(sitter.image);
  PartsCall call(sitter, trainedParts());
  OddBuffer check(drawnFaceCheck().toBlob());
  ASSERT_EQ(call.plain(), 0);
  EXPECT_LT(call.errorOf(3, decoy), 1);
  // Without a check model the checked call must behave like the plain one and take the decoy.
  ASSERT_EQ(call.checked(nullptr), 0);
  EXPECT_LT(call.errorOf(3, decoy), 1);
  ASSERT_EQ(call.checked(check.data()), 0);
  expectMainPartsFound(call);

  // Painting over the real mouth leaves only the decoy. No combination passes then, and the call
  // succeeds with no parts at all instead of returning a poor set.
  drawEllipse(call.sitter.image, face, {face.look.mouth.centre, 34, 14, 200});
  ASSERT_EQ(call.checked(check.data()), 0);
  EXPECT_EQ(call.count, 0u);
}

TEST(PartsTest, FindsAllPartsWithAndWithoutTheShapeModel) {
  PartsCall call(DrawnFace{{80, 60}, 85, -0.4f}, trainedAllParts());
  const Blob shapes = drawnFaceShapes().toBlob();
  OddBuffer placed(shapes);
  const std::vector<Position> outline = outlineOf({});
  for (const uint8_t* shapeModel : {static_cast<uint8_t*>(nullptr), placed.data()}) {
    ASSERT_EQ(call.all(shapeModel), 0);
    EXPECT_EQ(call.count, 55u);
    for (int32_t slot = 0; slot < 55; ++slot) {
      EXPECT_EQ(call.parts[slot].type, idOfSlot(slot) + 99u);
      // With the shape model each point is replaced and its score becomes -1; without it the
      // scores of the detector remain.
      EXPECT_EQ(call.parts[slot].score == -1, shapeModel != nullptr);
      EXPECT_LT(call.errorOf(slot, outline[slot]), 1);
    }
  }
  // The call only reads the shape model, so the same block can serve again.
  EXPECT_TRUE(placed.contents() == shapes);
}

TEST(PartsTest, MapsAPointThroughTheRegionTheWindowAndTheRoll) {
  PartSpec part = pinnedPart(61, {0.25f, 0.5f}, 30);
  part.searchX = 12;  // so the point is at (16, 12) of the window
  part.searchY = 4;
  part.cascade.scoreDivisor = 60;
  // The raw score is 30 / 60 = 0.5, and the curve from (0, 0) to (1, 0.8) turns that into 0.4.
  part.curve = {.x = {0, 1}, .y = {0, 0.8f}};
  PartsCall call({}, {.windowWidth = 32,
                      .windowHeight = 48,
                      .offset = {-0.5f, 0},
                      .scale = {2, 1},
                      .parts = {part}});
  ASSERT_EQ(call.plain(), 0);
  // The point is at 16 / 32 = 0.5 and 12 / 48 = 0.25 of the window. Scale and offset give x = 2 *
  // 0.5 - 0.5 = 0.5 and leave y alone.
  expectPart(call.parts[1], {2, 0.5f, 0.25f, 0.4f});
  // The sine is 0.6 and the cosine 0.8. The point lies 0.25 above the middle of the box, so it
  // turns to (0.5 - 0.6 * 0.25, 0.5 - 0.8 * 0.25) = (0.35, 0.3).
  call.sitter.record.roll = std::asin(0.6f);
  ASSERT_EQ(call.plain(), 0);
  expectPart(call.parts[1], {2, 0.35f, 0.3f, 0.4f});
}

TEST(PartsTest, SlotsAreSparseAndCountedOnce) {
  // Parts 39 and 41 have no slot in the call for main parts, and 39 and 60 have none in the call
  // for all parts. Such results are dropped without an error.
  PartModelSpec spec = {.parts = {pinnedPart(38, {0.1f, 0.1f}), pinnedPart(38, {0.2f, 0.2f}),
                                  pinnedPart(60, {0.3f, 0.3f}), pinnedPart(39, {0.4f, 0.4f}),
                                  pinnedPart(41, {0.5f, 0.5f}), pinnedPart(62, {2.0f, 0.5f})}};
  PartsCall call({}, spec);
  ASSERT_EQ(call.plain(), 0);
  // The later nose overwrites the earlier; the mouth is on the very edge of its bounds.
  EXPECT_EQ(call.count, 2u);
  expectPart(call.parts[0], {1, 0.3f, 0.3f, 1});
  expectPart(call.parts[2], {3, 0.2f, 0.2f, 1});
  // Slots without a part must be cleared to zeros, up to the end of the capacity, so a caller can
  // go through the array by type.
  for (const int32_t empty : {1, 3, 4, 59}) {
    expectPart(call.parts[empty], {});
  }
  ASSERT_EQ(call.all(), 0);
  EXPECT_EQ(call.count, 2u);
  // The type is the part id plus 99, so part 38 gives 137 and part 41 gives 140. They sit in
  // neighbouring slots because the numbering of slots skips the ids between.
  expectPart(call.parts[37], {137, 0.2f, 0.2f, 1});
  expectPart(call.parts[38], {140, 0.5f, 0.5f, 1});

  // A face without width is no error: the call succeeds and finds nothing.
  call.sitter.record.width = 0;
  ASSERT_EQ(call.plain(), 0);
  EXPECT_EQ(call.count, 0u);
}

TEST(PartsTest, MoreResultsThanSlotsCountEachSlotOnce) {
  // Every part is found twice, the second time at (0.8, 0.8): twice as many results as slots.
  const auto foundTwice = [](const std::string& kind, int32_t partCount) {
    PartModelSpec spec = {.kind = kind};
    for (const Position point : {Position{0.2f, 0.2f}, Position{0.8f, 0.8f}}) {
      for (int32_t slot = 0; slot < partCount; ++slot) {
        spec.parts.push_back(pinnedPart(kind == "PART" ? kMainIds[slot] : idOfSlot(slot), point));
      }
    }
    return spec;
  };
  PartsCall main({}, foundTwice("PART", kMainPartCount));
  main.capacity = kMainPartCount;
  ASSERT_EQ(main.plain(), 0);
  // Counting results instead of slots would give 8 here and 110 below, more than a caller has room
  // for.
  EXPECT_EQ(main.count, 4u);
  ASSERT_EQ(main.checked(nullptr), 0);
  EXPECT_EQ(main.count, 4u);
  for (int32_t slot = 0; slot < kMainPartCount; ++slot) {
    expectPart(main.parts[slot], {slot + 1u, 0.8f, 0.8f, 1});
  }

  PartsCall all({}, foundTwice("ALLP", kAllPartCount));
  ASSERT_EQ(all.all(), 0);
  EXPECT_EQ(all.count, 55u);
  for (int32_t slot = 0; slot < kAllPartCount; ++slot) {
    EXPECT_NEAR(all.parts[slot].x, 0.8f, 1e-4f) << slot;
  }
}

TEST(PartsTest, ThePlainCallKeepsEightResultsAndDropsNegativeScores) {
  // Seven results of a part without a slot and one right eye make eight, so the plain call never
  // gets to the left eye. The checked call does, and in it only the mouth is missing, because its
  // negative divisor makes its score negative.
  PartModelSpec spec = {.parts = std::vector(7, pinnedPart(1, {0.5f, 0.5f}))};
  spec.parts.push_back(pinnedPart(60, {0.5f, 0.5f}));
  spec.parts.push_back(pinnedPart(61, {0.5f, 0.5f}));
  spec.parts.push_back(pinnedPart(62, {0.5f, 0.5f}));
  spec.parts.back().cascade.scoreDivisor = -1;
  PartsCall call({}, spec);
  ASSERT_EQ(call.plain(), 0);
  EXPECT_EQ(call.count, 1u);
  ASSERT_EQ(call.checked(nullptr), 0);
  EXPECT_EQ(call.count, 2u);
}

TEST(PartsTest, BlendsTwoRangesOfYawOrTakesTheLikelierPoint) {
  const auto blended = [](float yaw, float firstX, float secondX) {
    PartModelSpec spec = {.poseCentres = {-0.5f, 0.2f}, .poseHalfWidth = 0.1f};
    spec.parts = {pinnedPart(60, {firstX, 0.5f}, 10), pinnedPart(60, {secondX, 0.5f}, 30)};
    for (PartSpec& part : spec.parts) {
      part.pointMin = {0, 0};
      // A range of 0.9 puts the expected x at 0.45, halfway between the 0.4 and 0.5 used below,
      // before the part's own small shift to the left.
      part.pointRange = {0.9f, 1};  // so the part is expected a little left of the two's middle
    }
    PartsCall call({}, spec);
    call.sitter.record.yaw = yaw;
    EXPECT_EQ(call.plain(), 0);
    return call.parts[0];
  };
  expectPart(blended(0.2f, 0.4f, 0.45f), {1, 0.425f, 0.5f, 20});
  // Around 0.2 the weight of the second point grows from 0 at 0.1 to 1 at 0.3, so at 0.15 it is a
  // quarter: 0.75 * 0.4 + 0.25 * 0.44 = 0.41, and the score is 0.75 * 10 + 0.25 * 30 = 15.
  expectPart(blended(0.15f, 0.4f, 0.44f), {1, 0.41f, 0.5f, 15});
  // Points 0.1 apart are too far from each other to blend. The one nearer to where the part is
  // expected wins, whatever its score: 0.4 is taken with 10 here and with 30 in the next line.
  expectPart(blended(0.2f, 0.4f, 0.5f), {1, 0.4f, 0.5f, 10});
  expectPart(blended(0.2f, 0.5f, 0.4f), {1, 0.4f, 0.5f, 30});
  expectPart(blended(0.0f, 0.4f, 0.45f), {1, 0.45f, 0.5f, 30});
}

TEST(PartsTest, TheCheckedCallSearchesOtherPartsAmongTheRightEyes) {
  // Each candidate of another part ahead of the right eye's costs a failed check, since it leaves
  // the right eye out; after 150 the search gives up.
  for (const auto& [otherParts, found] : {std::pair{150, 4u}, {151, 0u}}) {
    SCOPED_TRACE(otherParts);
    PartModelSpec spec = {.parts = std::vector(otherParts, pinnedPart(5, {0.9f, 0.9f}))};
    const Sitter sitter;
    for (int32_t slot = 0; slot < 4; ++slot) {
      spec.parts.push_back(
          pinnedPart(kMainIds[slot], {sitter.points[slot].x, sitter.points[slot].y}));
    }
    // With no features and one component the likelihood is 0, which is above -1 for any four
    // parts. A combination can fail only because a part is missing.
    OddBuffer acceptsAll(CheckSpec{.dimension = 0, .threshold = -1, .components = {{}}}.toBlob());
    PartsCall call(sitter, spec);
    ASSERT_EQ(call.checked(acceptsAll.data()), 0);
    ASSERT_EQ(call.count, found);
    if (found != 0) {
      expectMainPartsFound(call);
    }
  }
}

TEST(PartsTest, AnEnlargedRegionIsScannedIfItFitsTheScannersBlock) {
  PartSpec part = pinnedPart(60, {0.5f, 0.5f});
  part.searchWidth = part.searchHeight = 8;
  part.firstScale = 2;
  PartsCall fits({}, {.parts = {part}});
  ASSERT_EQ(fits.plain(), 0);
  // The 8 x 8 region is doubled to fill the 16 x 16 window of the cascade. The hit at (8, 8) there
  // is (4, 4) in the region, a quarter of the detector's window.
  expectPart(fits.parts[0], {1, 0.25f, 0.25f, 1});

  part.firstScale = 10;
  PartsCall overflows({}, {.parts = {part}});
  // A scale of 10 enlarges the region to 80 x 80. The model itself is accepted, so this only comes
  // out as an error while the call runs.
  EXPECT_EQ(overflows.plain(), FACE_ERROR_WORK_MEMORY);
}

TEST(PartsTest, ChecksItsArgumentsInOrder) {
  const struct {
    void (*spoil)(PartsCall&);
    // Ordered from the check made last to the one made first. `all` collects the faults one after
    // another, so each new fault must hide those before it; a new check belongs at its place in
    // this order.
    int32_t error;
  } lastFirst[] = {
      {[](PartsCall& call) { call.sitter.record.yaw = 1.1f; }, FACE_ERROR_OUT_OF_RANGE},
      {[](PartsCall& call) { call.sitter.record.height = 2.01f; }, FACE_ERROR_OUT_OF_RANGE},
      {[](PartsCall& call) { --call.workSize; }, FACE_ERROR_WORK_MEMORY},
      {[](PartsCall& call) { call.modelData = nullptr; }, FACE_ERROR_INVALID_MODEL},
      {[](PartsCall& call) { call.countOut = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.capacity = 3; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.out = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.face = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.stepY = 121; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.stepX = 0; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](PartsCall& call) { call.stride = 159; }, FACE_ERROR_INVALID_ARGUMENT},
  };
  const PartModelSpec spec = {.parts = {pinnedPart(38, {0.5f, 0.5f})}};
  PartsCall all({}, spec);
  for (const auto& [spoil, error] : lastFirst) {
    PartsCall alone({}, spec);
    spoil(alone);
    spoil(all);
    EXPECT_THAT((std::array{alone.plain(), alone.checked(nullptr), all.plain()}), Each(error));
    // Neither the count nor the slots may be touched by a failed call.
    EXPECT_EQ(alone.count, kUntouched);
    EXPECT_EQ(alone.parts[0].type, kUntouched);
  }

  PartsCall call({}, spec);
  // A model of another kind must be refused as a check model or a shape model, even though it is
  // valid for its own purpose.
  EXPECT_EQ(call.checked(call.modelData), FACE_ERROR_INVALID_MODEL);
  EXPECT_EQ(call.all(call.modelData), FACE_ERROR_INVALID_MODEL);
  // The call for all parts needs room for its 55 slots even when the model has a single part.
  call.capacity = 54;
  EXPECT_EQ(call.all(), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(PartsTest, EachQueryTakesItsOwnKind) {
  PartModelSpec spec = {.parts = {pinnedPart(38, {})}};
  OddBuffer main(spec.toBlob());
  spec.kind = "ALLP";
  OddBuffer all(spec.toBlob());
  // The crop's pyramid, the window, the hits, and the scanner's table, level, strip and pyramid.
  constexpr uint32_t kDetector = 102400 + 256 + 2560 + 48 + 256 + 2384 + 96;
  // 8192 bytes are for the candidates of the combination search and are asked for even when no
  // check model will be given. A model of the other kind, or none, gives 0 instead of a size.
  EXPECT_EQ(facePartsWorkSize(640, 480, 640, main.data()), kDetector + 8192);
  EXPECT_EQ(faceAllPartsWorkSize(640, 480, 640, all.data()), kDetector + 3520);
  EXPECT_EQ(facePartsWorkSize(640, 480, 640, all.data()), 0u);
  EXPECT_EQ(faceAllPartsWorkSize(640, 480, 640, main.data()), 0u);
  EXPECT_EQ(facePartsWorkSize(640, 480, 640, nullptr), 0u);
}

TEST(PartsTest, RefusesOnlyModelsThatCannotRun) {
  Random random(1);
  PartModelSpec valid = {.poseCentres = {0}, .parts = {pinnedPart(60, {}), pinnedPart(61, {})}};
  const NodeSpec node = randomNode(random, 35, 2, 256);
  // The node samples a window of 256 bytes, 16 x 16, so 256 is the first index out of range in the
  // case further down.
  valid.parts[1].cascade.records = {{.node = node}, {.node = flippedNode(node, -1)}};
  const auto root = [](PartModelSpec& m) -> RecordSpec& { return m.parts[1].cascade.records[0]; };
  expectVerdicts<PartModelSpec>(
      valid, preparedBy(preparePartModel),
      {{"no parts", [](auto& m) { m.parts.clear(); }},
       {"no window", [](auto& m) { m.windowHeight = 0; }},
       {"no root", [](auto& m) { m.parts[1].cascade.records.clear(); }},
       {"a root with children", [&](auto& m) { root(m).children = {1}; }},
       {"a dead end", [&](auto& m) { root(m).storedChildCount = -1; }, true},
       {"another format's code", [&](auto& m) { root(m).node.code = 7; }},
       {"a sample outside", [&](auto& m) { root(m).node.elements[1].pairs[1].first = 256; }},
       {"a narrow cascade", [](auto& m) { m.parts[0].cascade.windowWidth = 1; }},
       {"a negative region", [](auto& m) { m.parts[0].searchWidth = -1; }},
       {"an empty region", [](auto& m) { m.parts[0].searchHeight = 0; }, true},
       {"a region before", [](auto& m) { m.parts[0].searchX = -1; }},
       {"a region beyond", [](auto& m) { m.parts[0].searchX = 1; }},
       {"a region over the side",
        [](auto& m) {
          // At x = 1 a region 16 wide runs over the right side by a byte in each row. Its last
          // byte is number 257, which the extra row keeps inside 16 * 17 = 272; with 16 rows it
          // would be outside, as in the case before.
          m.parts[0].searchX = 1;
          m.windowHeight = 17;
        },
        true},
       {"endless scales", [](auto& m) { m.parts[0].scaleFactor = 1; }},
       {"no scales", [](auto& m) { m.parts[0].scaleFactor = m.parts[0].lastScale = 2; }, true}});
}

TEST(PartsTest, NamesEveryPartAndReadsEveryAlias) {
  const std::pair<const char*, uint32_t> aliases[] = {
      {"RightEyeCenter", 60},     {"LeftEyeCenter", 61},       {"NoseCenter", 38},
      {"MouthCenter", 62},        {"RightEyeInnerCorner", 20}, {"RightEyeOuterCorner", 16},
      {"LeftEyeInnerCorner", 28}, {"LeftEyeOuterCorner", 32},  {"RightLipCorner", 46},
      {"LeftLipCorner", 50},
  };
  for (const auto& [name, id] : aliases) {
    EXPECT_EQ(convertPartName(name), id) << name;
  }
  EXPECT_EQ(convertPartName("Undef"), 0u);
  EXPECT_STREQ(convertPartName(0u), "Undef");
  // Part n is "Parts" and n - 1 in two digits, both ways; no alias is ever given back.
  for (uint32_t id = 1; id <= 62; ++id) {
    char name[16];
    std::snprintf(name, sizeof(name), "Parts%02u", id - 1);
    EXPECT_EQ(convertPartName(name), id) << name;
    EXPECT_STREQ(convertPartName(id), name);
  }
  EXPECT_STREQ(convertPartName(1u), "Parts00");
  EXPECT_STREQ(convertPartName(60u), "Parts59");
  EXPECT_STREQ(convertPartName(62u), "Parts61");
  EXPECT_STREQ(convertPartName(63u), "EndOfTypeID");
  for (const uint32_t beyond : {64u, 1000u, UINT32_MAX}) {
    EXPECT_STREQ(convertPartName(beyond), "(unknown)") << beyond;
  }
  // Only exact spellings count, with no trimming and no change of case. "EndOfTypeID" gives 63
  // like any unknown text, so 63 cannot be told apart from a failure.
  for (const char* other : {"parts00", "rightEyeCenter", "RightEyeCenter ", "Parts62", "Parts9",
                            "Parts000", "", "EndOfTypeID", "(unknown)"}) {
    EXPECT_EQ(convertPartName(other), 63u) << other;
  }
}

TEST(PointFitTest, FindsASimilarityUnlessThePointsCoincide) {
  const Point source[] = {{1, 0}, {0, 2}, {-3, 1}};
  // With a = 0 and b = 2 a point goes to (5 - 2y, 7 + 2x), so (1, 0) lands on (5, 9) and (-3, 1)
  // on (3, 1).
  const Point target[] = {{5, 9}, {1, 7}, {3, 1}};  // a quarter turn, doubled, moved by (5, 7)
  Point moved[3];
  SimilarityTransform fit;
  ASSERT_TRUE(fitSimilarity(target, source, moved, &fit));
  EXPECT_THAT((std::array{fit.a, fit.b, fit.tx, fit.ty, moved[2].x, moved[2].y}),
              Pointwise(FloatNear(1e-5f), {0, 2, 5, 7, 3, 1}));
  // Equal source points have no spread, so neither scale nor angle can be found from them.
  const Point same[] = {{0.1f, 0.7f}, {0.1f, 0.7f}, {0.1f, 0.7f}};
  EXPECT_FALSE(fitSimilarity(target, same, moved, &fit));
}

TEST(PointFitTest, InvertsAMatrixThatNeedsPivots) {
  int32_t pivots[3];
  // The first entry is 0, so elimination has to exchange rows before it can divide, and undo the
  // exchange in the result, which replaces the input.
  float matrix[] = {0, 1, 2, 1, 0, 3, 4, -3, 8};
  ASSERT_TRUE(invertMatrix(3, matrix, pivots));
  EXPECT_THAT(matrix, Pointwise(FloatNear(1e-4f), {-4.5, 7., -1.5, -2., 4., -1., 1.5, -2., 0.5}));
  // The matrix has an inverse on paper, but a pivot of 5e-7 is too small to divide by and counts
  // as 0.
  float singular[] = {1, 0, 2, 5e-7f};
  EXPECT_FALSE(invertMatrix(2, singular, pivots));
}

// The mean plus `amount` of the last mode, turned and scaled into a face box.
std::vector<Position> shapeWith(const ShapeSpec::Pose& pose, float amount) {
  std::vector<Position> shape;
  for (size_t i = 0; i < pose.mean.size(); ++i) {
    const Position mode = pose.modes.back()[i];
    // The shift, size and roll are not part of the shape model, so the regularizer has to find
    // them before its coefficients mean anything.
    shape.push_back(DrawnFace{{0.5f, 0.4f}, 0.9f, 0.3f}.toImage(
        {pose.mean[i].x + amount * mode.x, pose.mean[i].y + amount * mode.y}));
  }
  return shape;
}

// Pins the first `count` points; every one of them a second time, elsewhere, if `twice`.
Parts regularised(const ShapeSpec& shapes, const std::vector<Position>& found, int32_t count,
                  bool twice = false) {
  PartModelSpec spec = {.kind = "ALLP"};
  for (int32_t i = 0; i < (twice ? 2 : 1) * count; ++i) {
    // The repeats come after the first round and sit at (0, 0), so they spoil the fit if they are
    // taken in place of the first results.
    spec.parts.push_back(pinnedPart(idOfSlot(i % count), i < count ? found[i] : Position{0, 0}));
  }
  PartsCall call({}, spec);
  OddBuffer model(shapes.toBlob());
  EXPECT_EQ(call.all(model.data()), 0);
  return call.parts;
}

void expectShape(const Parts& parts, const std::vector<Position>& shape, float tolerance) {
  for (size_t slot = 0; slot < shape.size(); ++slot) {
    ASSERT_LT(distance({parts[slot].x, parts[slot].y}, pointOf(shape[slot])), tolerance) << slot;
    ASSERT_EQ(parts[slot].score, -1);
  }
}

TEST(RegularizerTest, RecoversCoefficientsAndMissingPoints) {
  for (const int32_t modeCount : {30, 7}) {
    ShapeSpec shapes = drawnFaceShapes(modeCount);
    // Taken as a copy, because the insertion in the next line moves the elements.
    const ShapeSpec::Pose pose = shapes.poses[0];
    // A pose with every point at 0 that ends at a yaw of 0 stands ahead of the real one. The face
    // has that very yaw, so the upper end must not belong to the range.
    shapes.poses.insert(shapes.poses.begin(), {.yawMax = 0, .mean = std::vector<Position>(55)});
    // The mode moves a point by about 0.004 for each unit.
    expectShape(regularised(shapes, shapeWith(pose, 0.8f), 55, true), shapeWith(pose, 0.8f), 1e-4f);
    // 44 of the 55 points are enough, and the other 11 must come out of the shape alone.
    expectShape(regularised(shapes, shapeWith(pose, 0.8f), 44), shapeWith(pose, 0.8f), 1e-4f);
    // Coefficients are limited to the range from -1 to 1, so an amount of 3 returns the shape for
    // 1.
    expectShape(regularised(shapes, shapeWith(pose, 3), 55), shapeWith(pose, 1), 1e-4f);
    expectShape(regularised(shapes, shapeWith(pose, -3), 55), shapeWith(pose, -1), 1e-4f);
  }
}

TEST(RegularizerTest, LeavesThePartsAsFoundWhenItCannotHelp) {
  ShapeSpec shapes = drawnFaceShapes(3);
  const std::vector<Position> shape = shapeWith(shapes.poses[0], 0);
  // Forty-three parts found twice are 86 results but still one part short of 44. The score of 1
  // shows that the found points were kept.
  EXPECT_EQ(regularised(shapes, shape, 43, true)[0].score, 1);
  EXPECT_EQ(regularised(shapes, std::vector(55, shape[0]), 55)[0].score, 1);
  // A mode that moves nothing leaves its coefficient open, so the equations have no single
  // solution.
  shapes.poses[0].modes[1] = std::vector<Position>(55);
  EXPECT_EQ(regularised(shapes, shape, 55)[0].score, 1);
  shapes = drawnFaceShapes(3);
  // No pose covers a yaw of 0 any longer, so there is no shape to fit.
  shapes.poses[0].yawMin = 0.1f;
  EXPECT_EQ(regularised(shapes, shape, 55)[0].score, 1);
}

TEST(RegularizerTest, RefusesMoreThanThirtyModes) {
  expectVerdicts<ShapeSpec>(drawnFaceShapes(), preparedBy(prepareShapeRegularizer),
                            {{"31 modes", [](auto& m) {
                                m.poses[0].modes.resize(31);
                                m.poses[0].mean.clear();  // to leave them room
                              }}});
}

}  // namespace
}  // namespace qev::face::test
