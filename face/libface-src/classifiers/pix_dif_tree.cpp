#include "classifiers/pix_dif_tree.h"

namespace qev::face {

TreeResult PixDifTree::evaluate(const uint8_t* window) const {
  int32_t index = 0;
  int32_t score = 0;
  while (!record(index).isLeaf()) {
    const TreeRecord& branch = record(index);
    const int32_t lower = branch.margins[0];
    const int32_t upper = branch.margins[1];
    score = node(index).evaluate(window, 0);
    if (isWithin(score, lower, upper)) {
      break;
    }
    index = branch.children[score > upper ? 0 : 1];
  }
  return {score, index};
}

}  // namespace qev::face
