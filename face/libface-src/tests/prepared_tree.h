/*
 * Builds a tree model in memory for tests: a spec is written to a blob, then prepared by walking
 * its tables, and the resulting model lives as long as the owner.
 */
#pragma once

#include <cstdlib>

#include "classifiers/tree_model.h"
#include "frame/model_blob.h"
#include "support/classifier_specs.h"
#include "support/odd_buffer.h"

namespace qev::face::test {

// A tree that is written and linked, without the rules of any one kind of model.
class PreparedTree {
 public:
  explicit PreparedTree(const TreeSpec& spec) : blob_(write(spec)) {
    constexpr ModelFormat kFormats[] = {{"TEST", "TREE", walk}};
    if (prepareModel(blob_.data(), kFormats, &model_) != kOk) {
      std::abort();
    }
  }
  // A copied model_ would still refer to the blob of the source.
  PreparedTree(const PreparedTree&) = delete;
  PreparedTree& operator=(const PreparedTree&) = delete;

  const PixDifTreeModel& model() const { return *model_; }

 private:
  static Blob write(const TreeSpec& spec) {
    BlobWriter out("TEST", "TREE");
    writeTreeHeader(out, spec);
    writeTreeTables(out, spec, /*withChildArrays=*/true);
    return out.finish();
  }

  static bool walk(BlobCursor& cursor) {
    PixDifTreeModel* model = cursor.take<PixDifTreeModel>();
    // Must agree with write(), which adds the child arrays; otherwise the walk expects other
    // tables than the blob holds.
    return TreeTables::walk(cursor, *model, {kAllNodeCodes, /*hasChildArrays=*/true}).has_value();
  }

  OddBuffer blob_;
  const PixDifTreeModel* model_ = nullptr;
};

}  // namespace qev::face::test
