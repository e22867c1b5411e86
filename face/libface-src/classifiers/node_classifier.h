// A node sums pixel-difference tests over a window into a score.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "frame/numeric.h"
#include "frame/unaligned.h"

namespace qev::face {

// Wherever a score is passed, this one means that the window was rejected.
inline constexpr int32_t kRejectScore = kInt32Min;

inline constexpr int32_t kMaxNodeCode = 36;

// What a node's type code stands for. The model holds only the code, never a pointer to code.
struct NodeType {
  // Sums `count` elements onto `sum`, then adds `bias`.
  int32_t (*evaluate)(const uint8_t* elements, int32_t count, const uint8_t* window, int32_t sum,
                      int32_t bias) = nullptr;
  bool (*samplesWithin)(const uint8_t* elements, int32_t count, uint64_t windowBytes) = nullptr;
  int32_t elementSize = 0;  // 0: the code is not a node
  bool cascade = false;     // each element ends with a sum below which the window is rejected
  bool flipped = false;     // reads the mirrored samples of an earlier node's elements
};

extern const std::array<NodeType, kMaxNodeCode + 1> kNodeTypes;

// The type codes that a kind of model may use.
class NodeCodeSet {
 public:
  constexpr NodeCodeSet(std::initializer_list<int32_t> codes) {
    for (const int32_t code : codes) {
      bits_ |= uint64_t{1} << code;
    }
  }

  bool contains(int32_t code) const {
    return isWithin(code, 0, kMaxNodeCode) && (bits_ >> code & 1) != 0;
  }

 private:
  uint64_t bits_ = 0;
};

inline constexpr NodeCodeSet kAllNodeCodes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                              25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

// A node as it lies in a model, where its elements follow it unless it is flipped.
struct PixDifClassifier {
  uint8_t classSlot[8];  // not used
  StoredI32 typeCode;
  StoredI32 count;
  StoredI32 bias;
  uint8_t reserved[4];
  Link<uint8_t> elements;  // in the file of a flipped node: its partner's index minus its own

  const NodeType& type() const { return kNodeTypes[typeCode]; }
  bool isCascade() const { return type().cascade; }

  // The rest needs a prepared model.
  int32_t evaluate(const uint8_t* window, int32_t startSum) const {
    return type().evaluate(elements, count, window, startSum, bias);
  }

  const uint8_t* element(int32_t index) const {
    return elements + ptrdiff_t{index} * type().elementSize;
  }

  // The least score with which a cascade accepts a window; 0 for other nodes.
  int32_t acceptThreshold() const;
};
static_assert(sizeof(PixDifClassifier) == 32 && offsetof(PixDifClassifier, elements) == 24);

enum class WeakClassifierType : uint32_t { kUndefined, kPixDifTree, kPixDifBinaryTree };

// To and from the names that the model tools use.
WeakClassifierType convertWeakClassifierType(const char* name);
const char* convertWeakClassifierType(WeakClassifierType type);

}  // namespace qev::face
