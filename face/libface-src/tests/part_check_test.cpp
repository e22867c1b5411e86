/*
 * Tests the check that decides whether four main points fit together as a face, from its features
 * through its Gaussian mixture to the public call and the search that uses it. Checker owns a
 * model and is ready to judge as soon as it is built. Search collects right and wrong candidates
 * for each part and shows which combination is chosen. The expected likelihoods are summed anew in
 * doubles.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <numbers>

#include "analysis.h"
#include "part_check/checked_part_detector.h"
#include "support/part_models.h"

namespace qev::face::test {
namespace {

using ::testing::FloatNear;
using ::testing::Pointwise;

// The blob is a member so that the model prepared from it stays in memory as long as the checker
// does. The base is constructed first and the blob next; only then can the body call init().
struct Checker : PartChecker {
  explicit Checker(const CheckSpec& spec) : blob(spec.toBlob()) {
    const CheckModel* model = nullptr;
    EXPECT_EQ(prepareCheckModel(blob.data(), &model), 0);
    init(*model);
  }

  OddBuffer blob;
};

CheckSpec randomMixture(Random& random, int32_t componentCount, int32_t dimension) {
  CheckSpec spec = {.dimension = dimension};
  spec.components.resize(componentCount);
  for (auto& [mean, precision, constant] : spec.components) {
    mean.resize(dimension);
    precision.resize(dimension * dimension);
    std::ranges::generate(mean, [&] { return random.real(-1, 1); });
    // Every entry is drawn by itself, so the matrix need not be symmetric and the code has to use
    // all of it, not one half counted twice.
    std::ranges::generate(precision, [&] { return random.real(0, 1); });
    constant = random.real(-203, -200);  // whose exponential is 0 as a float
  }
  return spec;
}

TEST(PartCheckTest, FeaturesAreThoseOfTheMirrorImageForNegativeYaw) {
  constexpr float kPi = std::numbers::pi_v<float>;
  const MainPoints points = {{0.2f, 0.6f}, {0.6f, 0.2f}, {0.5f, 0.5f}, {0.7f, 0.9f}};
  EXPECT_THAT(partFeaturesOf({0.1f * kPi, 0.2f * kPi, 0}, points),
              Pointwise(FloatNear(1e-6f), {0.4, -0.4, 0.3, -0.1, 0.5, 0.3, 0.1, 0.2, 0.0, 0.15}));
  EXPECT_THAT(partFeaturesOf({0.1f * kPi, 0.2f * kPi, -0.3f * kPi}, points),
              Pointwise(FloatNear(1e-6f), {0.4, 0.4, 0.1, 0.3, -0.1, 0.7, -0.1, 0.2, 0.3, 0.15}));
}

TEST(PartCheckTest, TheMixtureAgreesWithDoublesInEveryFormat) {
  Random random(1);
  for (const auto& [format, components, dimension] :
       {std::tuple{"CHK1", 8, 10}, {"CHK2", 3, 6}, {"CHK3", 1, 1}}) {
    CheckSpec spec = randomMixture(random, components, dimension);
    spec.format = format;
    PartFeatures features;
    std::ranges::generate(features, [&] { return random.real(-1, 1); });
    // The sum is taken in doubles, where e to the power of -200 is still a number. As a float it
    // would be 0 and its logarithm infinite, so the checker cannot simply add exponentials.
    double likelihood = 0;
    for (const auto& [mean, precision, constant] : spec.components) {
      double exponent = constant;
      for (int32_t i = 0; i < dimension * dimension; ++i) {
        const auto [row, column] = std::div(i, dimension);
        exponent -=
            0.5 * precision[i] * (features[row] - mean[row]) * (features[column] - mean[column]);
      }
      likelihood += std::exp(exponent);
    }
    EXPECT_NEAR(Checker(spec).logLikelihood(features), std::log(likelihood), 1e-4);
  }
  EXPECT_EQ(Checker(CheckSpec()).logLikelihood({}), -INFINITY);
}

TEST(PartCheckTest, TheCallJudgesPointsAgainstTheStatedRoll) {
  Sitter sitter({{80, 60}, 80, 0.4f});
  OddBuffer model(drawnFaceCheck().toBlob());
  uint8_t plausible = 7;
  const auto check = [&](int32_t count = 4) {
    return faceCheckParts(&sitter.record, sitter.points.data(), count, model.data(), &plausible);
  };
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(plausible, 1);
  // The points stay where they are and only the stated roll is turned the other way, so the same
  // four points have to become implausible.
  sitter.record.roll = -0.4f;
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(plausible, 0);
  // With no features and one component nothing is left but the constant, so the likelihood equals
  // the threshold of 0. Only a value above the threshold counts as plausible.
  model = OddBuffer(CheckSpec{.dimension = 0, .threshold = 0, .components = {{}}}.toBlob());
  plausible = 7;
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(plausible, 0) << "exactly at the threshold";

  plausible = 7;
  // From here faults pile up, and each new one is reported ahead of those before it. The call thus
  // looks at the number of points first, then null arguments, the model, the ranges of the face
  // and last the types of the points. None of these failures may write the verdict.
  sitter.points[3].type = kPartNose;
  EXPECT_EQ(check(), FACE_ERROR_INVALID_POINTS);
  sitter.record.width = -0.01f;
  EXPECT_EQ(check(), FACE_ERROR_OUT_OF_RANGE);
  model.data()[0] = 'X';
  EXPECT_EQ(check(), FACE_ERROR_INVALID_MODEL);
  EXPECT_EQ(faceCheckParts(nullptr, sitter.points.data(), 4, nullptr, &plausible),
            FACE_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(faceCheckParts(nullptr, nullptr, 3, nullptr, nullptr), FACE_ERROR_INVALID_POINTS);
  EXPECT_EQ(plausible, 7);
}

TEST(PartCheckTest, RefusesMixturesThatAreTooLarge) {
  Random random(1);
  // The valid mixture has 8 components and 10 features, the largest that is accepted, so 9 and 11
  // are each one too many.
  expectVerdicts<CheckSpec>(randomMixture(random, 8, 10), preparedBy(prepareCheckModel),
                            {{"9 components", [&](auto& m) { m = randomMixture(random, 9, 2); }},
                             {"11 features", [&](auto& m) { m = randomMixture(random, 1, 11); }},
                             {"negative features", [](auto& m) { m.dimension = kInt32Min; }}});
}

// Candidates for the parts of the usual face.
struct Search {
  // Appends a candidate; all the wrong ones are wrong in different ways.
  void add(int32_t part, float score, bool right, float nudge = 0) {
    const FacePartPoint truth = DrawnFace{{0, 0}, 1}.mainPoints()[part];
    // Wrong candidates are 1, 2, 3 and so on face widths off, so that no two of them share an
    // error and look right together.
    const float error = right ? nudge : float(++wrongCount);
    lists[part].append({kMainPartIds[part], {truth.x + error, truth.y}, score});
  }

  std::vector<float> chosenScores() {
    std::vector<float> scores;
    if (const auto found = searchCombination(Checker(drawnFaceCheck()), {}, lists)) {
      std::ranges::transform(*found, std::back_inserter(scores), &PartResult::score);
    }
    return scores;
  }

  // The order of these members matters: the pool works in the block and the lists draw from the
  // pool, so each must exist before the next.
  std::vector<uint8_t> block = std::vector<uint8_t>(8192);
  PartResultPool pool{block};
  PartCandidates lists = {PartResultList(pool), PartResultList(pool), PartResultList(pool),
                          PartResultList(pool)};
  int32_t wrongCount = 0;
};

TEST(CombinationSearchTest, AdmitsTheCandidateThatLosesLeastFirst) {
  // Giving up the best nose costs 9 - 8 = 1 in the first case, less than the 2 that the left eye
  // costs, so the nose yields. With a nose of 7 both cost 2, and the left eye yields.
  for (const auto& [noseScore, expected] :
       {std::pair{8.0f, std::vector<float>{9, 9, 8, 9}}, {7.0f, {9, 7, 9, 9}}}) {
    // The best left eye and the best nose pass with any other, but not with each other.
    Search search;
    search.add(0, 9, true);
    search.add(1, 9, true, 0.125f);
    search.add(1, 7, true);
    search.add(2, 9, true, -0.125f);
    search.add(2, noseScore, true);
    EXPECT_THAT(search.chosenScores(), testing::IsEmpty()) << "without a mouth";
    search.add(3, 9, true);
    EXPECT_EQ(search.chosenScores(), expected);
  }
}

TEST(CombinationSearchTest, PlacesCandidatesByTheirPartIds) {
  // Ahead of the right eye, and where the right eye is, a better candidate of another part.
  constexpr uint32_t kOtherPartId = 5;
  Search search;
  const FacePartPoint rightEye = DrawnFace{{0, 0}, 1}.mainPoints()[0];
  // Its position is perfect and its score the highest, so only its part id can keep it out of the
  // result.
  search.lists[0].append({kOtherPartId, {rightEye.x, rightEye.y}, 9});
  for (int32_t part = 0; part < 4; ++part) {
    search.add(part, 1, true);
  }
  const std::optional<PartCombination> found =
      searchCombination(Checker(drawnFaceCheck()), {}, search.lists);
  ASSERT_TRUE(found);
  std::vector<uint32_t> ids;
  std::ranges::transform(*found, std::back_inserter(ids), &PartResult::partId);
  EXPECT_EQ(ids, (std::vector<uint32_t>{60, 61, 38, 62}));
}

TEST(CombinationSearchTest, GivesUpAfter150FailedChecks) {
  for (const int32_t wrongMouths : {150, 151}) {
    Search search;
    for (int32_t part = 0; part < 3; ++part) {
      search.add(part, 1, true);
    }
    // The right mouth comes last, and with equal scores the wrong ones are tried first. After 150
    // failures the next check still takes place and succeeds; after 151 the search has stopped
    // before it.
    for (int32_t mouth = 0; mouth <= wrongMouths; ++mouth) {
      search.add(3, 1, mouth == wrongMouths);
    }
    EXPECT_EQ(search.chosenScores().size(), wrongMouths == 150 ? 4u : 0u);
  }
}

TEST(PartCheckTest, AListWithoutAllFourPartsHasNoLikelihood) {
  Search search;
  const Checker checker(drawnFaceCheck());
  PartResultList results(search.pool);
  float likelihood = 0;
  // This wrong mouth goes into the list ahead of the right one, so the last line can show that a
  // later entry for a part replaces an earlier one.
  search.add(3, 1, false);
  for (int32_t part = 0; part < 4; ++part) {
    EXPECT_FALSE(checker.checkResults({}, results, &likelihood));
    // The missing parts still set the likelihood, to the lowest finite float, so a caller that
    // compares values never reads an old one.
    EXPECT_EQ(likelihood, std::numeric_limits<float>::lowest());
    search.add(part, 1, true);
    results.appendAll(search.lists[part]);
  }
  EXPECT_TRUE(checker.checkResults({}, results)) << "the later mouth counts";
}

}  // namespace
}  // namespace qev::face::test
