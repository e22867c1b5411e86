/*
 * Walks a face model blob, links its score curve, and checks the tree if the cursor asks for it.
 * The check starts at the root and goes down through each child, so an index has to be proved in
 * range before the record behind it is read. A model is refused as soon as one reachable record
 * fails.
 */
#include "detector/face_model.h"

#include <algorithm>
#include <array>

#include "classifiers/pix_dif_cascade_tree.h"
#include "detector/face_views.h"
#include "frame/model_blob.h"

namespace qev::face {
namespace {

constexpr TreeFormat kTreeFormat = {kAllNodeCodes, /*hasChildArrays=*/true};

// Follows every path that a search can take. What none reaches may hold anything.
class TreeCheck {
 public:
  TreeCheck(const TreeTables& tables, uint64_t windowBytes)
      : tables_(tables), windowBytes_(windowBytes) {}

  bool isSoundFrom(int32_t index) {
    // `index` must be in range already. Refusing a record that was reached before rules out cycles
    // and shared children, and so bounds the recursion by the number of records.
    if (reached_[index] || !tables_.canEvaluate(index, windowBytes_)) {
      return false;
    }
    reached_[index] = true;
    const TreeRecord& record = tables_.records()[index];
    if (record.isLeaf()) {
      // `anglesOfView` uses the label minus 1 as a table position, so 0 and anything above the
      // view count must not get through.
      return record.label != 0 && record.label <= kViewCount;  // a negative one is never a hit
    }
    return hasChildrenInRange(index) &&
           std::ranges::all_of(tables_.children(index), [this](int32_t child) {
             return hasSiblingsInRange(child) && isSoundFrom(child);
           });
  }

 private:
  bool hasChildrenInRange(int32_t index) const {
    return std::ranges::all_of(tables_.children(index),
                               [this](int32_t child) { return tables_.hasRecord(child); });
  }

  // The search finds siblings through `parent`, which need not be the record that it came from.
  bool hasSiblingsInRange(int32_t index) const {
    const int32_t parent = tables_.records()[index].parent;
    return tables_.hasRecord(parent) && hasChildrenInRange(parent);
  }

  const TreeTables& tables_;
  uint64_t windowBytes_;
  std::array<bool, PixDifCascadeTree::kMaxRecords> reached_ = {};
};

bool isSound(const PixDifTreeModel& tree, const TreeTables& tables) {
  const uint64_t bytes = windowBytes(tree.windowWidth, tree.windowHeight, tree.featurePlanes != 0);
  // The record count is tested before the walk, since `reached_` has a fixed size and the walk
  // begins by reading record 0.
  return hasScannableWindow(tree) &&
         isWithin<int32_t>(tree.recordCount, 1, PixDifCascadeTree::kMaxRecords) &&
         TreeCheck(tables, bytes).isSoundFrom(0);
}

bool walkFaceModel(BlobCursor& cursor) {
  FaceModel* model = cursor.take<FaceModel>();
  if (model == nullptr) {
    return false;
  }
  const std::optional<TreeTables> tables = TreeTables::walk(cursor, model->tree, kTreeFormat);
  // The curve follows the tree in the blob. Missing tables also leave `curve` null, so the one
  // test below covers both and `*tables` is valid after it.
  const ScoreCurve* curve = tables ? ScoreCurve::walk(cursor) : nullptr;
  if (curve == nullptr) {
    return false;
  }
  cursor.link(model->curve, curve);
  return !cursor.checking() || isSound(model->tree, *tables);
}

constexpr ModelFormat kFormats[] = {{"FACE", "PD33", walkFaceModel}};

}  // namespace

int32_t prepareFaceModel(const void* blob, const FaceModel** out) {
  return prepareModel(blob, kFormats, out);
}

}  // namespace qev::face
