/*
 * Builds one cascade node out of tests that compare two pixels of a window. Random pairs are drawn
 * once on the ideal, and both choosers start from their own copy of that list, so thresholds moved
 * for the gates leave the grades alone. Gates are picked greedily against the positives and
 * negatives, grades by how many positives fail them. Pixel offsets are drawn over the ideal, so
 * every window must be at least as long as it.
 */
#include "support/trainer.h"

#include <algorithm>
#include <functional>

namespace qev::face::test {
namespace {

constexpr size_t kPairsTried = 6000;
constexpr size_t kGateCandidates = 600;
constexpr size_t kNegativesPerRound = 300;
constexpr int kGateSlack = 10;
constexpr int kLeastGradeContrast = 60;

struct PairTest {
  PairSpec pair;
  int threshold;
  // Counts failures: of negatives while gates are chosen, of positives while grades are. More is
  // better in both.
  size_t merit = 0;

  int difference(const uint8_t* window) const { return window[pair.first] - window[pair.second]; }
  bool passes(const uint8_t* window) const { return difference(window) > threshold; }
};

using Windows = std::vector<const uint8_t*>;

Windows viewsOf(const std::vector<Window>& windows) {
  Windows views;
  for (const Window& window : windows) {
    views.push_back(window.data());
  }
  return views;
}

// Among every `stride`th window.
size_t countFailures(const PairTest& test, const Windows& windows, size_t stride = 1) {
  size_t failures = 0;
  for (size_t i = 0; i < windows.size(); i += stride) {
    failures += test.passes(windows[i]) ? 0 : 1;
  }
  return failures;
}

// The brighter pixel of the ideal comes first, and the threshold is their difference there.
std::vector<PairTest> randomPairs(const Window& ideal, uint32_t seed) {
  Random random(seed);
  const auto offset = [&] { return static_cast<uint16_t>(random.between(0, ideal.size() - 1)); };
  std::vector<PairTest> tests(kPairsTried);
  for (PairTest& test : tests) {
    // Both offsets may coincide; the difference is then 0 and the pair tells nothing.
    test.pair = {offset(), offset()};
    if (test.difference(ideal.data()) < 0) {
      std::swap(test.pair.first, test.pair.second);
    }
    test.threshold = test.difference(ideal.data());
  }
  return tests;
}

// Each is the one that rejects most of the negatives that are left; when none is, the strictest.
std::vector<PairTest> chooseGates(std::vector<PairTest> candidates, const Windows& positives,
                                  Windows negatives, size_t count) {
  for (PairTest& test : candidates) {
    for (const uint8_t* window : positives) {
      test.threshold = std::min(test.threshold, test.difference(window));
    }
    // The comparison is strict, so the slack keeps the weakest positive passing. If the least
    // difference is 50, the threshold is 40.
    test.threshold -= kGateSlack;
  }
  std::ranges::stable_sort(candidates, std::greater(), &PairTest::threshold);
  candidates.resize(kGateCandidates);

  std::vector<PairTest> gates;
  // Each round uses up one candidate, so `count` must not exceed kGateCandidates.
  while (gates.size() < count) {
    for (PairTest& test : candidates) {
      // The stride caps the sample at kNegativesPerRound: 1000 negatives give a stride of 4 and
      // 250 windows tested.
      test.merit = countFailures(test, negatives, negatives.size() / kNegativesPerRound + 1);
    }
    const auto best = std::ranges::max_element(candidates, {}, &PairTest::merit);
    std::erase_if(negatives, [&](const uint8_t* window) { return !best->passes(window); });
    gates.push_back(*best);
    candidates.erase(best);
  }
  return gates;
}

// Strong edges of the ideal that a small displacement weakens.
std::vector<PairTest> chooseGrades(std::vector<PairTest> candidates, const Windows& positives,
                                   size_t count) {
  std::erase_if(candidates,
                [](const PairTest& test) { return test.threshold < kLeastGradeContrast; });
  for (PairTest& test : candidates) {
    // A contrast of 90 gives a threshold of 60: the ideal passes, and a window fails once its
    // contrast drops to 60.
    test.threshold = test.threshold * 2 / 3;
    test.merit = countFailures(test, positives);
  }
  std::ranges::stable_sort(candidates, std::greater(), &PairTest::merit);
  candidates.resize(std::min(count, candidates.size()));
  return candidates;
}

void append(NodeSpec& node, const PairTest& test, int32_t rejection) {
  node.elements.push_back({.pairs = {test.pair},
                           .thresholds = {static_cast<int16_t>(test.threshold)},
                           .weights = {1},
                           .rejection = rejection});
}

}  // namespace

NodeSpec trainCascade(const TrainingSet& set, const TrainingOptions& options) {
  const std::vector<PairTest> pairs = randomPairs(set.ideal, options.seed);
  const Windows positives = viewsOf(set.positives);
  NodeSpec node = {.code = options.code};
  int32_t gatesPassed = 0;
  for (const PairTest& gate :
       chooseGates(pairs, positives, viewsOf(set.negatives), options.gateCount)) {
    // Gate k carries k, the score of a window that has passed all gates so far, so one miss leaves
    // it short.
    append(node, gate, ++gatesPassed);
  }
  for (const PairTest& grade : chooseGrades(pairs, positives, options.gradeCount)) {
    append(node, grade, 0);
  }
  return node;
}

}  // namespace qev::face::test
