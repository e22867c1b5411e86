// Trains a cascade that tells drawn things apart, in a few milliseconds.
#pragma once

#include <cstdint>
#include <vector>

#include "support/classifier_specs.h"

namespace qev::face::test {

using Window = std::vector<uint8_t>;

struct TrainingSet {
  Window ideal;  // the thing, exactly in place
  std::vector<Window> positives;
  std::vector<Window> negatives;
};

struct TrainingOptions {
  int32_t code = 7;  // or 8
  int32_t gateCount = 40;
  int32_t gradeCount = 60;
  uint32_t seed = 1;
};

// Each test is worth 1. The gates come first: every positive passes them all, and a window that
// fails one is rejected. The grades never reject, and the nearer a window is to the ideal, the more
// of them it passes. So scores run from `gateCount` to `gateCount + gradeCount`.
NodeSpec trainCascade(const TrainingSet& set, const TrainingOptions& options = {});

}  // namespace qev::face::test
