#pragma once

#include <cstdint>

#include "classifiers/strong_classifier.h"

namespace qev::face {

// Descends a binary tree. A record's two margins are a lower and an upper threshold: a score above
// the upper goes to the first child, one below the lower to the second, and one between them stops.
class PixDifTree final : public StrongClassifier {
 public:
  int32_t nominalSize() const override { return 0; }

  // The label is the index of the record where the descent stopped, and the score is the last one
  // computed. A leaf's own node is never evaluated.
  TreeResult evaluate(const uint8_t* window) const override;
};

}  // namespace qev::face
