#pragma once

#include <cstdint>

#include "classifiers/strong_classifier.h"

namespace qev::face {

// Searches a tree in which any node may reject the window, and several branches may be open at
// once. A child is dropped when its score, less a sibling's, is below its margin in the parent.
class PixDifCascadeTree final : public StrongClassifier {
 public:
  // The search's state is on the stack. A tree whose root is a leaf needs none, and has no limit.
  static constexpr int32_t kMaxRecords = 94;

  int32_t nominalSize() const override { return 20; }

  // The score and label of the first leaf that the search reaches, or kRejectScore and -1.
  TreeResult evaluate(const uint8_t* window) const override;

  // The id of the first leaf with this label, or -1.
  int32_t findLeafId(int32_t label) const;

 private:
  class Search;
};

}  // namespace qev::face
