// What the attribute and age estimators share: each is a list of trees, and each tree looks at a
// face image of its own format.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "classifiers/tree_model.h"
#include "frame/work_arena.h"
#include "image/feature_image.h"
#include "normalizer/prepared_face.h"

namespace qev::face {

// A classifier as it lies in these models, followed by the tables of its tree.
struct StoredClassifier {
  uint8_t classSlot[8];  // not used
  Link<PixDifTreeModel> model;
  PixDifTreeModel tree;
};
static_assert(sizeof(StoredClassifier) == 56);

struct WalkedClassifier {
  const StoredClassifier* stored;
  TreeTables tables;
};

inline std::optional<WalkedClassifier> walkClassifier(BlobCursor& cursor,
                                                      const TreeFormat& format) {
  StoredClassifier* stored = cursor.take<StoredClassifier>();
  if (stored == nullptr) {
    return std::nullopt;
  }
  cursor.link(stored->model, &stored->tree);
  const std::optional<TreeTables> tables = TreeTables::walk(cursor, stored->tree, format);
  return tables ? std::optional(WalkedClassifier{stored, *tables}) : std::nullopt;
}

// The three blocks of a run, each large enough for every record.
struct EstimatorWork {
  uint64_t normalizerSize = 0;
  uint64_t faceImageSize = 0;

  template <typename Model>
  static EstimatorWork of(int32_t width, int32_t height, const Model& model) {
    EstimatorWork work;
    for (const auto& record : model.records()) {
      const FaceImageFormat format = record.format();
      work.normalizerSize = std::max(work.normalizerSize,
                                     FaceNormalizer::getWorkSize(width, height, format.alignType));
      work.faceImageSize = std::max(work.faceImageSize, format.pixels());
    }
    return work;
  }

  uint64_t featureImageSize() const { return kFeaturePlaneCount * faceImageSize; }
  uint64_t total() const { return normalizerSize + faceImageSize + featureImageSize(); }
};

template <typename Model>
class Estimator {
 public:
  static uint64_t workSize(int32_t width, int32_t height, const Model& model) {
    return EstimatorWork::of(width, height, model).total();
  }

  void setModel(const Model* model) { model_ = model; }
  bool attachWork(int32_t size, uint8_t* memory) { return arena_.attach(size, memory); }
  void releaseWork() { arena_.reset(); }

 protected:
  // Returns what `body` does with the model, a face still to be normalised, and a block for its
  // feature image; or else kNoModel or the arena's results.
  template <typename Body>
  EngineResult run(const ConstPlane& image, Body body) {
    if (model_ == nullptr) {
      return EngineResult::kNoModel;
    }
    const EstimatorWork work = EstimatorWork::of(image.width, image.height, *model_);
    if (const EngineResult result = arena_.check(work.total()); result != EngineResult::kOk) {
      return result;
    }
    PreparedFace prepared(arena_, work.normalizerSize, work.faceImageSize);
    const ArenaBlock featureImage(arena_, work.featureImageSize());
    return body(*model_, prepared, featureImage);
  }

 private:
  const Model* model_ = nullptr;
  WorkArena arena_;
};

}  // namespace qev::face
