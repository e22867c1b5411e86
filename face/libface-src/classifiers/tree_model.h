// A tree of node classifiers as it lies in a model, and the walk that checks and links one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "classifiers/node_classifier.h"
#include "frame/blob_cursor.h"
#include "frame/score_curve.h"
#include "frame/unaligned.h"

namespace qev::face {

// Record i owns node i, and record 0 is the root.
struct TreeRecord {
  StoredI32 id;
  StoredI32 label;  // what a leaf reports
  StoredI32 parent;
  StoredI32 childCount;  // 0: a leaf; negative: a dead end
  Link<StoredI32> children;
  Link<StoredI32> margins;  // one for each child; each kind of tree says what they mean
  uint8_t restart;          // not 0: the node's sum starts from 0, not from its parent's score
  uint8_t reserved[7];

  bool isLeaf() const { return childCount == 0; }
  size_t childArraySize() const { return childCount > 0 ? childCount.get() : 0; }
};
static_assert(sizeof(TreeRecord) == 40 && offsetof(TreeRecord, restart) == 32);

struct PixDifTreeModel {
  StoredI32 recordCount;
  StoredI32 windowWidth;
  StoredI32 windowHeight;
  StoredI32 referenceSize;  // of the object inside the window, in its pixels
  Link<TreeRecord> records;
  Link<Link<PixDifClassifier>> nodes;
  StoredI32 scoreDivisor;
  uint8_t featurePlanes;  // not 0: the window is a feature image
  uint8_t reserved[3];
};
static_assert(sizeof(PixDifTreeModel) == 40 && offsetof(PixDifTreeModel, scoreDivisor) == 32);

// The 48-byte form of the header, in the models of the two detectors.
struct CalibratedTreeModel {
  PixDifTreeModel tree;
  Link<ScoreCurve> curve;
};
static_assert(sizeof(CalibratedTreeModel) == 48);

// The bytes that samples may address in an image of this size; 0 if it has no pixels.
uint64_t windowBytes(int32_t width, int32_t height, bool featurePlanes);

// Whether the scanner can use the tree's window. Halving never takes a width below 1, so counting
// the pyramid levels for a narrower window would not end.
inline bool hasScannableWindow(const PixDifTreeModel& model) {
  return model.windowWidth >= 2 && model.windowHeight >= 1;
}

struct TreeFormat {
  NodeCodeSet codes;
  bool hasChildArrays;  // without them, the root must be a leaf
};

// The tables of a tree, for the checks that its format makes before anything is linked. Without
// links, finding a node or a child array takes a pass over those before it.
class TreeTables {
 public:
  // Takes the records, the child arrays, the node table and the nodes of `model`, whose header the
  // caller has taken already. Empty if they do not fit or a node's code is not of the format.
  static std::optional<TreeTables> walk(BlobCursor& cursor, PixDifTreeModel& model,
                                        const TreeFormat& format);

  std::span<const TreeRecord> records() const { return records_; }
  bool hasRecord(int32_t index) const {
    return isWithin<int64_t>(index, 0, std::ssize(records_) - 1);
  }

  // For formats with child arrays.
  std::span<const StoredI32> children(int32_t index) const;

  // Whether the node has its elements and samples only the first `windowBytes` bytes.
  bool canEvaluate(int32_t index, uint64_t windowBytes) const;

  // For formats without child arrays: whether there is a root that can be evaluated on its own.
  bool isSoundAsRootAlone(uint64_t windowBytes) const {
    return hasRecord(0) && records_[0].childArraySize() == 0 && canEvaluate(0, windowBytes);
  }

 private:
  const PixDifClassifier& node(int32_t index) const;

  std::span<const TreeRecord> records_;
  const StoredI32* childArrays_ = nullptr;
  const PixDifClassifier* firstNode_ = nullptr;
};

}  // namespace qev::face
