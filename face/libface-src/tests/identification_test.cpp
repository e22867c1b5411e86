/*
 * Tests the extraction and comparison of face features for RF03, PDM4 and SVM3 models. A spec is
 * turned into a model blob, and Method joins that blob to the matching work size, extract and
 * compare functions, so that shared tests can loop over the three kinds. A sitter goes through
 * extraction to a feature, and features go through ranking to scores. The tests for a single kind
 * rebuild the expected bytes or scores by a slower, plainer route, then change a valid spec step
 * by step to find which models are refused.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numeric>

#include "analysis.h"
#include "identification/feature_extractor_rf03.h"
#include "identification/svm3_model.h"
#include "support/estimator_models.h"
#include "support/feature_models.h"

namespace qev::face::test {
namespace {

using ::testing::ElementsAre;
using Feature = std::vector<int8_t>;

// Fills the byte after a feature and the gaps between registered features, so that a write past
// the end shows up.
constexpr int8_t kBeyondFeature = 77;

int32_t extractSVM3(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                    const void* model, const FaceRecord* face, const FacePartPoint* points,
                    int32_t pointCount, int8_t* feature, void* work, int32_t workSize) {
  // Binding one fixed attribute gives this function the same signature as the other two
  // extractors, so one pointer type serves them all. The 41.5 is stored as the byte 42.
  const FaceAttribute smile = {kAttributeSmile, 41.5f};
  return faceExtractFeatureSVM3(pixels, width, height, stride, model, face, points, pointCount,
                                &smile, 1, feature, work, workSize);
}

// The constructors from a spec are left implicit so that a braced list of specs converts to a list
// of methods. The last number each passes is the distance in bytes between registered features,
// which is also the longest feature that kind of model accepts.
struct Method {
  Method(const RF03Spec& spec)
      : Method(spec.toBlob(), faceFeatureRF03WorkSize, faceExtractFeatureRF03,
               faceCompareFeatureRF03, 4096) {}
  Method(const PDM4Spec& spec)
      : Method(spec.toBlob(), faceFeaturePDM4WorkSize, faceExtractFeaturePDM4,
               faceCompareFeaturePDM4, 256) {}
  Method(const SVM3Spec& spec)
      : Method(spec.toBlob(), faceFeatureSVM3WorkSize, extractSVM3, faceCompareFeatureSVM3, 1024) {}
  Method(Blob blob, WorkSizeQuery query, decltype(&extractSVM3) extract,
         decltype(&faceCompareFeatureRF03) compare, size_t stride)
      : blob(std::move(blob)), query(query), extract(extract), compare(compare), stride(stride) {}

  int32_t run(const Analysis& call, int8_t* feature) const {
    return extract(call.pixels, call.width, call.height, call.stride, call.modelData, call.face,
                   call.points, call.pointCount, feature, call.workData, call.workSize);
  }

  Feature featureOf(const Sitter& sitter, int32_t expectedResult = 0) const {
    // The length is read from the blob itself, and one guard byte is added. The guard is checked
    // even when the extraction is expected to fail, then removed so that the caller gets just the
    // feature.
    Feature feature(readI32(blob.data(), kPayloadOffset) + 1, kBeyondFeature);
    EXPECT_EQ(run(Analysis(sitter, blob, query), feature.data()), expectedResult);
    EXPECT_EQ(feature.back(), kBeyondFeature);
    feature.pop_back();
    return feature;
  }

  struct Ranking {
    std::vector<float> scores;
    // The -7 is a value no comparison here yields, so it shows when nothing was written.
    float bestScore = -7;
    int32_t bestIndex = -7;
  };

  Ranking rank(const Feature& feature, const std::vector<Feature>& known) const {
    Feature registered;
    for (size_t i = 0; i < known.size(); ++i) {
      // Pads up to the next multiple of the stride. With a stride of 256 and features of 2 bytes,
      // the second starts at 256 and the 254 bytes between hold the filler. The last feature gets
      // no padding.
      registered.resize(i * stride, kBeyondFeature);
      registered.insert(registered.end(), known[i].begin(), known[i].end());
    }
    Ranking result = {std::vector<float>(known.size())};
    EXPECT_EQ(compare(feature.data(), registered.data(), countOf(known), OddBuffer(blob).data(),
                      &result.bestScore, &result.bestIndex, result.scores.data()),
              0);
    return result;
  }

  Blob blob;
  WorkSizeQuery query;
  decltype(&extractSVM3) extract;
  decltype(&faceCompareFeatureRF03) compare;
  size_t stride;
};

// The order RF03, PDM4, SVM3 matters: the work size test pairs its expected numbers with it.
std::vector<Method> allMethods(const FeatureHeaderSpec& header = {}) {
  return {randomRF03(header, 64), randomPDM4(header), randomSVM3(header)};
}

TEST(IdentificationTest, ARedrawnFaceRanksAboveOthersWithEveryAlignment) {
  std::vector<FaceLook> looks(3);
  looks[1].mouth = {{0, kEyeLine + 72}, 45, 17, 50};
  looks[1].nose.radiusX = 20;
  looks[2].rightEye.radiusY = looks[2].leftEye.radiusY = 24;
  looks[2].mouth.radiusX = 15;
  for (int32_t type = 1; type <= 6; ++type) {
    // The size is set to 64 by 64 because alignment type 6 refuses the default of 32 by 32.
    for (const Method& method : allMethods({.outWidth = 64, .outHeight = 64, .alignType = type})) {
      std::vector<Feature> known;
      for (const FaceLook& look : looks) {
        known.push_back(method.featureOf({{{80, 60}, 90, 0, look}}));
      }
      for (int32_t person = 0; person < 3; ++person) {
        // The same look is drawn again with another centre, size and angle, so a match must come
        // from the face and not from equal pixels.
        const Feature again = method.featureOf({{{75.3f, 58.6f}, 82, -0.15f, looks[person]}, 2});
        EXPECT_EQ(method.rank(again, known).bestIndex, person)
            << "type " << type << ", stride " << method.stride;
      }
    }
  }
}

TEST(IdentificationTest, WorkSizes) {
  const FeatureHeaderSpec header = {.outWidth = 21, .outHeight = 21};
  constexpr uint32_t kFace = 102400 + 448;
  // The face has 21 * 21 = 441 pixels. RF03 needs 8 bytes more for each of them, 3528 in all,
  // while SVM3 needs 35 bytes more than PDM4.
  const uint32_t expected[] = {kFace + 8 * 441, kFace + 1776 + 4 * 35, kFace + 1776 + 5 * 35};
  // The pointer is set once and moves on with each method, so it must advance exactly once per
  // pass.
  for (const uint32_t* size = expected; const Method& method : allMethods(header)) {
    EXPECT_EQ(method.query(640, 480, 640, OddBuffer(method.blob).data()), *size++);
    // A stride of 639 is shorter than a row of 640 pixels, and the query answers with 0.
    EXPECT_EQ(method.query(640, 480, 639, OddBuffer(method.blob).data()), 0u);
  }
}

TEST(IdentificationTest, ThePoseGateIncludesItsBoundsAndPassesNan) {
  // The bounds are yaw from -0.2 to 0.3 and pitch from -0.4 to 0.5.
  for (const Method& method : allMethods({.poses = {-0.2f, 0.3f, -0.4f, 0.5f}})) {
    for (const auto [pitch, yaw] : {Point{0.5f, -0.2f},
                                    {-0.4f, 0.3f},
                                    {kNan, kNan},
                                    {0.51f, 0},
                                    {-0.41f, 0},
                                    {0, 0.31f},
                                    {0, -0.21f}}) {
      Sitter sitter;
      sitter.record.pitch = pitch;
      sitter.record.yaw = yaw;
      // Each pose that must be refused has one angle of exactly 0 and the other just outside its
      // bounds. The accepted ones have no 0, so this test picks the expected result. NaN equals
      // nothing and falls among the accepted.
      method.featureOf(sitter, pitch == 0 || yaw == 0 ? FACE_ERROR_OUT_OF_RANGE : 0);
    }
  }
  for (const Method& method : allMethods({.alignType = 7})) {
    method.featureOf({}, FACE_ERROR_INVALID_MODEL);
  }
}

TEST(AnalysisTest, EveryAnalysisChecksItsArgumentsInOrder) {
  struct Call : Analysis {
    using Analysis::Analysis;
    // One block serves as output for attributes, ages and features alike. Its first id keeps its
    // mark as long as a failing call writes nothing there.
    std::vector<FaceAttribute> storage = std::vector<FaceAttribute>(512, {kUntouched, 0});
    void* out = storage.data();
  };
  struct Operation {
    Blob blob;
    WorkSizeQuery query;
    std::function<int32_t(Call&)> run;
  };
  std::vector<Operation> operations = {
      {drawnFaceAttributes().toBlob(), faceAttributesWorkSize,
       [](Call& c) {
         // The pointer after the 8 also aims at the first stored id, so a write through it on
         // failure would be noticed too.
         return faceEstimateAttributes(c.pixels, c.width, c.height, c.stride, c.modelData, c.face,
                                       c.points, c.pointCount, static_cast<FaceAttribute*>(c.out),
                                       8, &c.storage[0].id, c.workData, c.workSize);
       }},
      {drawnFaceAges().toBlob(), faceAgeWorkSize, [](Call& c) {
         return faceEstimateAge(c.pixels, c.width, c.height, c.stride, c.modelData, c.face,
                                c.points, c.pointCount, static_cast<uint8_t*>(c.out), c.workData,
                                c.workSize);
       }}};
  for (const Method& method : allMethods()) {
    // The method is captured by value because the list it comes from is gone once this loop ends,
    // while the operation is run later.
    operations.push_back({method.blob, method.query, [method](Call& c) {
                            return method.run(c, static_cast<int8_t*>(c.out));
                          }});
  }
  // The faults stand in reverse order of the checks: the last check comes first. Each fault added
  // to a call must therefore hide those before it. After two steps, for example, the point has
  // both type 7 and x = 1.51, and the range error must be the one reported.
  const std::pair<void (*)(Call&), int32_t> lastFirst[] = {
      {[](Call& c) { c.sitter.points[3].type = 7; }, FACE_ERROR_INVALID_POINTS},
      {[](Call& c) { c.sitter.points[3].x = 1.51f; }, FACE_ERROR_OUT_OF_RANGE},
      {[](Call& c) { c.sitter.record.width = kNan; }, FACE_ERROR_OUT_OF_RANGE},
      {[](Call& c) { --c.workSize; }, FACE_ERROR_WORK_MEMORY},
      {[](Call& c) { c.workData = nullptr; }, FACE_ERROR_WORK_MEMORY},
      {[](Call& c) { c.model.data()[8] = 'X'; }, FACE_ERROR_INVALID_MODEL},
      {[](Call& c) { c.out = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](Call& c) { c.pointCount = 5; }, FACE_ERROR_INVALID_POINTS},
      {[](Call& c) { c.points = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](Call& c) { c.face = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
      {[](Call& c) { c.pixels = nullptr; }, FACE_ERROR_INVALID_ARGUMENT},
  };
  const Sitter sitter;
  for (const auto& [blob, query, run] : operations) {
    // This call collects the faults over the whole inner loop, while a fresh one is made for each
    // fault alone. Together they show that each check works and that it comes before the ones
    // already spoilt.
    Call all(sitter, blob, query);
    for (const auto& [spoil, error] : lastFirst) {
      Call alone(sitter, blob, query);
      spoil(alone);
      spoil(all);
      EXPECT_EQ(run(alone), error);
      EXPECT_EQ(run(all), error);
      EXPECT_EQ(alone.storage[0].id, kUntouched);
    }
  }
}

// Sums the face's pixels inside a rectangle that is shifted by the given amounts, and optionally
// turned by 45 degrees. Only pixels of the face are visited, so parts beyond its edge add nothing.
int32_t sumByPixels(const Image& face, const RectSpec& rect, bool turned, int across, int down) {
  int32_t sum = 0;
  for (int32_t y = 0; y < face.height; ++y) {
    for (int32_t x = 0; x < face.width; ++x) {
      const int32_t right = x - rect.x - across;
      const int32_t below = y - rect.y - down;
      // The shift rounds down, so -1 becomes -1 and stays outside, where a division by 2 would
      // give 0 and count it inside. A turned rectangle of 1 by 1 covers two pixels: its origin and
      // the one below it.
      const int32_t along = turned ? (below + right) >> 1 : right;
      const int32_t beside = turned ? (below - right) >> 1 : below;
      const bool inside = along >= 0 && along < rect.width && beside >= 0 && beside < rect.height;
      sum += inside ? face.at(x, y) : 0;
    }
  }
  return sum;
}

// Adds up the element at each shift within the pooling radii, with the extra rectangles weighted,
// then divides and clamps to -127 through 127. Adding 0.5 and cutting towards zero rounds 2.6 to 3
// but turns -2.4 into -1, and the upper limit of 127.5 is cut to 127.
int32_t pooledByPixels(const Image& face, const RF03Spec& spec, const RectElementSpec& element) {
  double total = 0;
  for (int down = -spec.poolRadiusY; down <= spec.poolRadiusY; ++down) {
    for (int across = -spec.poolRadiusX; across <= spec.poolRadiusX; ++across) {
      total += sumByPixels(face, element.base, element.turned, across, down);
      for (const RectSpec& extra : element.extras) {
        total += element.extraWeight * sumByPixels(face, extra, element.turned, across, down);
      }
    }
  }
  const double value = total / element.divisor;
  // NOLINTNEXTLINE(bugprone-incorrect-roundings): as the extractor rounds, for stored features.
  return value < -127 ? -127 : static_cast<int32_t>(std::min(value, 127.0) + 0.5);
}

TEST(RF03Test, TheFeatureEqualsSumsTakenPixelByPixel) {
  RF03Spec spec = randomRF03({.outWidth = 13, .outHeight = 12}, 24);
  Random random(2);
  for (RectElementSpec& element : spec.elements) {
    element.divisor /= random.between(1, 3);  // so that some clamp, and some means wrap
  }
  // A positive sum divided by zero is infinite, which the clamp brings down to 127.
  spec.elements[0] = {.base = {5, 5, 2, 2}, .divisor = 0};
  Sitter sitter;
  sitter.image.pixels = random.bytes(sitter.image.pixels.size());
  drawFace(sitter.image, {{70, 50}, 60});
  const Image face = normalized(sitter.located(), 13, 12, 1);
  Feature expected;
  for (size_t first = 0; first < spec.elements.size(); first += 8) {
    std::array<int32_t, 8> block;
    for (size_t i = 0; i < 8; ++i) {
      block[i] = pooledByPixels(face, spec, spec.elements[first + i]);
    }
    for (const int32_t value : block) {
      // The block's mean is taken by integer division, which cuts towards zero, and the difference
      // is then narrowed to 8 bits. A value of 127 with a mean of -10 gives 137, which is stored
      // as -119.
      expected.push_back(
          static_cast<int8_t>(value - std::accumulate(block.begin(), block.end(), 0) / 8));
    }
  }
  EXPECT_EQ(Method(spec).featureOf(sitter), expected);
}

TEST(RF03Test, BlocksVoteAndTheFirstOfTheBestWins) {
  RF03Spec spec = {.header = {.featureLength = 6},
                   .blockLength = 2,
                   .scoreScale = 0.5f,
                   .bias = 100,
                   .elements = std::vector<RectElementSpec>(6),
                   .weights = {2, 4, 8},
                   .thresholds = {0.95f, 1, -0.1f}};
  const Feature query = {3, 4, 3, 4, 3, 4};
  // Blocks of two are compared by the cosine of their angle, and a block adds its weight only when
  // strictly above its threshold. The first feature reaches 0.8, 1 and -1, so none counts: 0.5 *
  // 100 = 50. The second reaches 24 / 25 = 0.96, then 0 for its zero blocks, and earns 2 + 8,
  // which gives 55. The query itself reaches 1 three times, but 1 is not above the threshold of 1,
  // so it ties at 55.
  const std::vector<Feature> known = {{0, 5, 3, 4, -3, -4}, {4, 3, 0, 0, 0, 0}, query};
  const Method::Ranking ranking = Method(spec).rank(query, known);
  EXPECT_THAT(ranking.scores, ElementsAre(50, 55, 55));
  EXPECT_EQ(ranking.bestIndex, 1);
  EXPECT_EQ(ranking.bestScore, 55);
  // A NaN score beats nothing, so the best index is never written.
  spec.bias = kNan;
  EXPECT_EQ(Method(spec).rank(query, known).bestIndex, -7);

  float score = 0;
  int32_t index = 0;
  OddBuffer model(spec.toBlob());
  const auto compare = [&](int32_t count, const void* blob, int32_t* bestIndex) {
    return faceCompareFeatureRF03(query.data(), query.data(), count, blob, &score, bestIndex,
                                  nullptr);
  };
  EXPECT_EQ(compare(1, model.data(), &index), 0);
  EXPECT_EQ(compare(1, nullptr, &index), FACE_ERROR_INVALID_MODEL);
  // With a count of 0 the missing model is not reported, which shows that the count is checked
  // first. The successful call above also shows that the list of scores may be null.
  EXPECT_EQ(compare(0, nullptr, &index), FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(compare(1, model.data(), nullptr), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(RF03Test, RefusesOnlyModelsThatCannotRun) {
  // The face is 32 x 32, and pooled by 1 across and 2 down.
  const auto with = [](bool turned, RectSpec rect) {
    // The base is small and well inside the face, so the verdict depends on the one extra
    // rectangle.
    return [=](RF03Spec& m) { m.elements[3] = {turned, {8, 8, 1, 1}, {rect}}; };
  };
  // Rows that end in true must be accepted, the others refused. The largest upright rectangle just
  // fits: 1 + 30 + 1 across and 2 + 28 + 2 down both make 32. A turned one reaches down by width
  // plus height, so 2 + 14 + 14 + 2 also makes 32, and starting one row lower is too much.
  expectVerdicts<RF03Spec>(randomRF03({}, 2), preparedBy(prepareFeatureModelRF03),
                           {{"the largest upright", with(false, {1, 2, 30, 28}), true},
                            {"upright, left", with(false, {0, 2, 1, 1})},
                            {"upright, above", with(false, {1, 1, 1, 1})},
                            {"upright, right", with(false, {1, 2, 31, 1})},
                            {"upright, below", with(false, {1, 2, 1, 29})},
                            {"the largest turned", with(true, {15, 2, 14, 14}), true},
                            {"turned, left", with(true, {14, 2, 14, 14})},
                            {"turned, right", with(true, {17, 2, 14, 14})},
                            {"turned, below", with(true, {15, 3, 14, 14})},
                            {"a base outside", [](auto& m) { m.elements[0].base.x = 40; }},
                            {"three extras",
                             [](auto& m) {
                               m.elements[0].extras.assign(3, {8, 8, 1, 1});
                             }},
                            {"too short a feature", [](auto& m) { m.header.featureLength = 15; }},
                            {"too long a feature", [](auto& m) { m.header.featureLength = 4097; }},
                            {"no blocks", [](auto& m) { m = {.header = {.outWidth = 2}}; }, true},
                            {"one column", [](auto& m) { m = {.header = {.outWidth = 1}}; }},
                            {"type 6 at another size", [](auto& m) { m.header.alignType = 6; }}});
}

TEST(PDM4Test, QuantisesTheOutputsOfAFaceThatIsMirroredForNegativeYaw) {
  for (const bool featurePlanes : {false, true}) {
    PDM4Spec spec = randomPDM4({}, featurePlanes);
    spec.mirrorNegativeYaw = true;
    for (const float yaw : {0.0f, -0.1f}) {
      Sitter sitter;
      sitter.record.yaw = yaw;
      // Only a yaw below zero mirrors the window. A yaw of exactly 0 does not, even with the flag
      // set.
      const auto window = windowOf(normalized(sitter.located(), 32, 32, 1), yaw < 0, featurePlanes);
      Feature expected;
      for (const int32_t output : expectedOutputs(spec.sequence, window.data())) {
        expected.push_back(static_cast<int8_t>(std::floor(output / 8192.0)));
      }
      EXPECT_EQ(Method(spec).featureOf(sitter), expected);
    }
  }
  // The outputs divided by 8192 are rounded down, then clamped. 1048576 gives 128 and becomes 127,
  // -1048577 gives -129 and becomes -128, 8191 gives 0, and -1 gives -1. The model has five
  // outputs for a feature of six bytes, and the last byte is 0.
  const PDM4Spec extremes = {
      .header = {.featureLength = 6},
      .sequence = {.nodes = {{.biases = {1048576, -1048577, 8191, 8192, -1}}}}};
  EXPECT_THAT(Method(extremes).featureOf({}), ElementsAre(127, -128, 0, 1, -1, 0));
}

TEST(PDM4Test, ScoresTheCalibratedDistance) {
  // An identical feature enters the curve at the reference of 30 and scores 75. The one that
  // differs by 3 and 4 scores 50, which is the curve's value at 20. The far one falls below the
  // first knot, where the curve stays at 0.
  const PDM4Spec spec = {.header = {.featureLength = 2},
                         .sequence = {.scoreDivisor = 4096, .distanceReference = 30},
                         .curve = {.x = {0, 40}, .y = {0, 100}}};
  EXPECT_THAT(Method(spec).rank({1, 1}, {{4, -3}, {1, 1}, {-128, 127}}).scores,
              ElementsAre(50, 75, 0));
}

TEST(PDM4Test, RefusesOnlyModelsThatCannotRun) {
  // The 35 outputs need a feature of at least 35 bytes, so 34 is refused. The upper limit of 256
  // equals the stride between registered features.
  expectVerdicts<PDM4Spec>(
      randomPDM4(), preparedBy(prepareFeatureModelPDM4),
      {{"samples beyond the face", [](auto& m) { m.sequence.featurePlanes = false; }},
       {"too short a feature", [](auto& m) { m.header.featureLength = 34; }},
       {"the longest feature", [](auto& m) { m.header.featureLength = 256; }, true},
       {"too long a feature", [](auto& m) { m.header.featureLength = 257; }},
       {"no pixels", [](auto& m) { m = {.header = {.outHeight = 0}}; }}});
}

TEST(SVM3Test, TheBytesAreThoseOfItsSubModelsRunAlone) {
  Sitter sitter;
  // The yaw must be negative, or the mirror flags below would change nothing.
  sitter.record.yaw = -0.1f;
  for (int32_t mirrored = 0; mirrored < 8; ++mirrored) {
    SVM3Spec spec = randomSVM3({.outWidth = 10, .outHeight = 10});
    Feature expected;
    for (int32_t i = 0; i < 3; ++i) {
      // Each bit of the counter sets one sub-model's flag, so the eight passes cover each
      // combination. A value of 5, for example, mirrors the first and the third.
      spec.subModels[i].mirrorNegativeYaw = mirrored >> i & 1;
      // The sub-model is run as a PDM4 model of its own, and the selected bytes are appended in
      // the order of the sub-models.
      const Feature alone = Method(spec.subModels[i]).featureOf(sitter);
      for (const uint16_t index : spec.selections[i]) {
        expected.push_back(alone[index]);
      }
    }
    // The attribute's byte comes after all the selected ones.
    expected.push_back(42);
    EXPECT_EQ(Method(spec).featureOf(sitter), expected) << mirrored;
  }
}

TEST(SVM3Test, TheFirstSubModelsAlignmentSizesTheWorkOfAll) {
  SVM3Spec spec = randomSVM3({.alignType = 5});
  std::swap(spec.subModels[0], spec.subModels[1]);  // now the one without feature planes
  const Feature uniform = Method(spec).featureOf({});
  // The feature stays the same although the other two now ask for type 1, so the first sub-model's
  // type 5 governs them all.
  spec.subModels[1].header.alignType = spec.subModels[2].header.alignType = 1;
  EXPECT_EQ(Method(spec).featureOf({}), uniform);
  // The pose bounds are not taken from the first alone: one later sub-model that refuses the pose
  // fails the whole extraction.
  spec.subModels[2].header.poses.yawMin = 0.5f;
  Method(spec).featureOf({}, FACE_ERROR_OUT_OF_RANGE);
}

TEST(SVM3Test, TakesTheFirstOfEachAttributeAmongEight) {
  SVM3Spec spec = randomSVM3();
  // These numbers are not the ids of the attributes passed in: 10 picks up id 8, 2 picks up id 4
  // and 19 picks up id 2.
  spec.attributeIds = {10, 2, 19};
  spec.featureLength = 26;
  const Analysis call({}, spec.toBlob(), faceFeatureSVM3WorkSize);
  Feature feature(26);
  const auto extract = [&](const FaceAttribute* attributes, int32_t count) {
    return faceExtractFeatureSVM3(call.pixels, call.width, call.height, call.stride, call.modelData,
                                  call.face, call.points, 4, attributes, count, feature.data(),
                                  call.workData, call.workSize);
  };
  const FaceAttribute attributes[] = {{9, 1}, {4, 99.5f}, {4, 5}, {2, -2.6f}, {0, 1},
                                      {1, 1}, {3, 1},     {5, 1}, {8, 200}};
  // Starting at the second entry leaves eight. Id 4 occurs twice and its first value, 99.5, is
  // stored as 100. The 200 wraps to -56, and -2.6 becomes -2 because 0.5 is added before cutting
  // towards zero.
  EXPECT_EQ(extract(attributes + 1, 8), 0);
  EXPECT_THAT(Feature(feature.begin() + 23, feature.end()), ElementsAre(-56, 100, -2));
  // Nine attributes are one too many, and none at all gives the same error. A null list with a
  // count of 1 is reported as a bad argument instead.
  EXPECT_EQ(extract(attributes, 9), FACE_ERROR_WORK_MEMORY);
  EXPECT_EQ(extract(nullptr, 0), FACE_ERROR_WORK_MEMORY);
  EXPECT_EQ(extract(nullptr, 1), FACE_ERROR_INVALID_ARGUMENT);
}

TEST(SVM3Test, ScoresTheGroupsDistances) {
  // Each distance is scaled from its own bounds to the range -1 to 1 without clamping: -1 + 2 * (5
  // - 1) / (3 - 1) = 3. The bias input of 3 goes with the last weight, so the sum is 1.5 - 1 +
  // 0.75 = 1.25. The logistic function and the curve turn it into the score.
  SVM3Spec spec = {.featureLength = 3,
                   .subModels = {{}},
                   .selections = {{}},
                   .groups = {2, 1},
                   .biasInput = 3,
                   .rangeMin = -1,
                   .rangeMax = 1,
                   .lowerBounds = {1, 0},
                   .upperBounds = {3, 8},
                   .weights = {0.5f, 2, 0.25f},
                   .curve = {.x = {0, 1}, .y = {0, 100}}};
  // Distances of 5 and 2 are inputs of 3 and -0.5.
  EXPECT_NEAR(Method(spec).rank({0, 0, 0}, {{3, -4, 2}}).bestScore, 100 / (1 + std::exp(-1.25)),
              1e-4);
  // Without a bias input the extra weight is not needed, and the sum falls to 1.5 - 1 = 0.5.
  spec.biasInput = 0;
  spec.weights.pop_back();
  EXPECT_NEAR(Method(spec).rank({0, 0, 0}, {{3, -4, 2}}).bestScore, 100 / (1 + std::exp(-0.5)),
              1e-4);
}

TEST(SVM3Test, RefusesOnlyModelsThatCannotRun) {
  // A sub-model may have a longer feature than a PDM4 model alone, since only the selected bytes
  // are stored. A selection of 35 is one past the last output. Each group needs a weight, even an
  // empty one, but a spare weight does no harm.
  expectVerdicts<SVM3Spec>(
      randomSVM3(), preparedBy(prepareFeatureModelSVM3),
      {{"no sub-model", [](auto& m) { m = {}; }},
       {"two sizes", [](auto& m) { m.subModels[2].header.outWidth = 33; }},
       {"type 6 at another size", [](auto& m) { m.subModels[0].header.alignType = 6; }},
       {"a long sub-feature", [](auto& m) { m.subModels[1].header.featureLength = 2000; }, true},
       {"a selection beyond", [](auto& m) { m.selections[2][0] = 35; }},
       {"too short a feature", [](auto& m) { m.attributeIds.push_back(2); }},
       {"too long a feature", [](auto& m) { m.featureLength = 1025; }},
       {"groups beyond the feature", [](auto& m) { ++m.groups[0]; }},
       {"a group without a weight", [](auto& m) { m.groups.push_back(0); }},
       {"a weight without a group", [](auto& m) { m.groups.pop_back(); }, true}});
}

}  // namespace
}  // namespace qev::face::test
