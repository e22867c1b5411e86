#pragma once

#include <cstdint>

#include "classifiers/tree_model.h"
#include "frame/engine_result.h"
#include "frame/numeric.h"
#include "frame/unaligned.h"

namespace qev::face {

// A classifier that is a view of a header in a prepared model. Everything but `setModel` needs one.
template <typename Header>
class BoundClassifier {
 public:
  EngineResult setModel(const Header* model) {
    model_ = model;
    return model != nullptr ? EngineResult::kOk : EngineResult::kInvalidArgument;
  }

  float normalise(int32_t raw) const { return static_cast<float>(raw) / divisor(); }
  int32_t denormalise(float value) const { return truncateToInt(value * divisor() + 0.5f); }
  int32_t windowWidth() const { return model_->windowWidth; }
  int32_t windowHeight() const { return model_->windowHeight; }
  bool hasFeaturePlanes() const { return model_->featurePlanes != 0; }

 protected:
  const Header& model() const { return *model_; }

 private:
  float divisor() const { return static_cast<float>(model_->scoreDivisor.get()); }

  const Header* model_ = nullptr;
};

struct TreeResult {
  int32_t score;
  int32_t label;  // negative: the window is not accepted
};

// A tree of nodes that gives a window one score and one label.
class StrongClassifier : public BoundClassifier<PixDifTreeModel> {
 public:
  int32_t outputsPerNode() const { return 1; }
  int32_t referenceSize() const { return model().referenceSize; }

  // The reference size at which an object's box is the window itself; 0 if it reports no boxes.
  virtual int32_t nominalSize() const = 0;
  virtual TreeResult evaluate(const uint8_t* window) const = 0;

 protected:
  ~StrongClassifier() = default;

  const TreeRecord& record(int32_t index) const { return model().records[index]; }
  const PixDifClassifier& node(int32_t index) const { return *model().nodes[index]; }
};

}  // namespace qev::face
