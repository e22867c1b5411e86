#include "classifiers/pix_dif_cascade_tree.h"

#include <algorithm>
#include <array>
#include <span>

namespace qev::face {
namespace {

constexpr int32_t kRoot = 0;
constexpr TreeResult kRejected = {kRejectScore, -1};

std::span<const StoredI32> childrenOf(const TreeRecord& record) {
  return {record.children.get(), record.childArraySize()};
}

}  // namespace

// Preparation has made sure that no record is reached twice, which bounds the open list.
class PixDifCascadeTree::Search {
 public:
  // Not inlined, so that the many windows which the root rejects do not pay for this frame.
  [[gnu::noinline]] static TreeResult run(const PixDifCascadeTree& tree, const uint8_t* window,
                                          int32_t rootScore) {
    return Search(tree, window, rootScore).findLeaf();
  }

 private:
  Search(const PixDifCascadeTree& tree, const uint8_t* window, int32_t rootScore)
      : tree_(tree), window_(window) {
    scores_.fill(kRejectScore);  // which is how a sibling counts until it is evaluated
    scores_[kRoot] = rootScore;
    open(kRoot);
  }

  // Takes the lowest score first: that is what the models were trained with.
  TreeResult findLeaf() {
    while (openCount_ > 0) {
      const int32_t index = open_[--openCount_];
      const TreeRecord& record = tree_.record(index);
      if (record.isLeaf()) {
        return {scores_[index], record.label};
      }
      expand(record, scores_[index]);
    }
    return kRejected;
  }

  void expand(const TreeRecord& record, int32_t score) {
    const std::span<const StoredI32> children = childrenOf(record);
    for (const int32_t child : children) {
      const int32_t startSum = tree_.record(child).restart != 0 ? 0 : score;
      scores_[child] = tree_.node(child).evaluate(window_, startSum);
    }
    for (size_t i = 0; i < children.size(); ++i) {
      const int32_t child = children[i];
      if (scores_[child] != kRejectScore && !trailsASibling(child, record.margins[i])) {
        open(child);
      }
    }
  }

  bool trailsASibling(int32_t child, int32_t margin) const {
    const TreeRecord& parent = tree_.record(tree_.record(child).parent);
    return std::ranges::any_of(childrenOf(parent), [&](int32_t sibling) {
      return sibling != child && scores_[sibling] != kRejectScore &&
             wrappingSubtract(scores_[child], scores_[sibling]) < margin;
    });
  }

  // Keeps the list in descending order of score, a newcomer before its equals.
  void open(int32_t index) {
    int32_t position = openCount_++;
    for (; position > 0 && scores_[index] >= scores_[open_[position - 1]]; --position) {
      open_[position] = open_[position - 1];
    }
    open_[position] = index;
  }

  const PixDifCascadeTree& tree_;
  const uint8_t* window_;
  std::array<int32_t, kMaxRecords> scores_;
  std::array<int32_t, kMaxRecords> open_;
  int32_t openCount_ = 0;
};

TreeResult PixDifCascadeTree::evaluate(const uint8_t* window) const {
  const int32_t score = node(kRoot).evaluate(window, 0);
  if (score == kRejectScore) {
    return kRejected;
  }
  if (record(kRoot).isLeaf()) {
    return {score, record(kRoot).label};
  }
  return Search::run(*this, window, score);
}

int32_t PixDifCascadeTree::findLeafId(int32_t label) const {
  for (int32_t index = 0; index < model().recordCount; ++index) {
    if (record(index).isLeaf() && record(index).label == label) {
      return record(index).id;
    }
  }
  return -1;
}

}  // namespace qev::face
