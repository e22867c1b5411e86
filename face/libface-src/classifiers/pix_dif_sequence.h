// Classifiers that turn a window into a vector of sums, for identification.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "classifiers/strong_classifier.h"
#include "frame/blob_cursor.h"
#include "frame/unaligned.h"

namespace qev::face {

// A node as it lies in a model, followed by its elements and then its biases. An element that fires
// adds its weight to the outputs whose sign bit it has set, and takes it from the others.
struct MultiOutputNode {
  uint8_t classSlot[8];  // not used
  StoredI32 typeCode;    // 1: fires above a threshold; 2: fires between two
  StoredI32 count;
  StoredI32 outputs;
  uint8_t reserved[4];
  Link<StoredI32> biases;
  Link<uint8_t> elements;

  void evaluate(const uint8_t* window, StoredI32* out) const;
};
static_assert(sizeof(MultiOutputNode) == 40 && offsetof(MultiOutputNode, biases) == 24);

struct SequenceHeader {
  StoredI32 nodeCount;
  StoredI32 windowWidth;
  StoredI32 windowHeight;
  StoredI32 scoreDivisor;
  Link<Link<MultiOutputNode>> nodes;
  StoredI32 distanceReference;
  uint8_t featurePlanes;
  uint8_t reserved[3];
};
static_assert(sizeof(SequenceHeader) == 32 && offsetof(SequenceHeader, featurePlanes) == 28);

// Takes the node table and the nodes of `header`, and returns their outputs in all. Empty if they
// do not fit, a code is unknown, or a node samples beyond `windowBytes`.
std::optional<int64_t> walkSequence(BlobCursor& cursor, SequenceHeader& header,
                                    uint64_t windowBytes);

class PixDifSequence : public BoundClassifier<SequenceHeader> {
 public:
  // Of the first node.
  int32_t outputsPerNode() const;
  int32_t referenceSize() const { return 0; }
  int32_t nominalSize() const { return 0; }
  int32_t distanceReference() const { return model().distanceReference; }

  // Writes the outputs of all nodes, node after node.
  void evaluate(const uint8_t* window, StoredI32* out) const;
};

}  // namespace qev::face
