#include "classifiers/pix_dif_sequence.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "classifiers/pixel_tests.h"

namespace qev::face {
namespace {

constexpr int32_t kThresholdCode = 1;
constexpr int32_t kBandCode = 2;
constexpr int32_t kSignsPerByte = 8;

// In both kinds of element the sign bits follow, least significant first.
struct ThresholdElement {
  SamplePair pair;
  StoredI16 weight;
  StoredI16 threshold;

  bool fires(int32_t difference) const { return difference > threshold; }
};
static_assert(sizeof(ThresholdElement) == 8);

struct BandElement {
  SamplePair pair;
  StoredI16 weight;
  uint8_t unused[2];
  StoredI16 thresholds[2];  // in either order

  bool fires(int32_t difference) const {
    return (difference > thresholds[0]) != (difference > thresholds[1]);
  }
};
static_assert(sizeof(BandElement) == 12);

int64_t elementStride(const MultiOutputNode& node) {
  const int64_t testSize =
      node.typeCode == kBandCode ? sizeof(BandElement) : sizeof(ThresholdElement);
  const int64_t signBytes = roundUp<int64_t>(node.outputs, kSignsPerByte) / kSignsPerByte;
  return roundUp(testSize + signBytes, 2);
}

int32_t signedWeight(uint32_t signs, uint32_t bit, int32_t weight) {
  return (signs & bit) != 0 ? weight : -weight;
}

// Whole sign bytes take a fixed-size path that the compiler turns into vector code.
void addSignedWeight(StoredI32* out, int32_t outputs, const uint8_t* signs, int32_t weight) {
  constexpr std::array<uint32_t, kSignsPerByte> kBits = {1, 2, 4, 8, 16, 32, 64, 128};
  for (; outputs >= kSignsPerByte; outputs -= kSignsPerByte, out += kSignsPerByte, ++signs) {
    int32_t sums[kSignsPerByte];
    std::memcpy(sums, out, sizeof(sums));
    for (int32_t i = 0; i < kSignsPerByte; ++i) {
      sums[i] = wrappingAdd(sums[i], signedWeight(*signs, kBits[i], weight));
    }
    std::memcpy(static_cast<void*>(out), sums, sizeof(sums));
  }
  for (int32_t i = 0; i < outputs; ++i) {
    out[i] = wrappingAdd(out[i], signedWeight(*signs, kBits[i], weight));
  }
}

template <typename Element>
void sumElements(const MultiOutputNode& node, const uint8_t* window, StoredI32* out) {
  const int64_t stride = elementStride(node);
  const uint8_t* bytes = node.elements;
  for (int32_t left = node.count; left > 0; --left, bytes += stride) {
    const auto& element = *reinterpret_cast<const Element*>(bytes);
    if (element.fires(element.pair.difference(window))) {
      addSignedWeight(out, node.outputs, bytes + sizeof(Element), element.weight);
    }
  }
}

bool samplesWithin(const MultiOutputNode& node, const uint8_t* elements, uint64_t windowBytes) {
  for (int32_t index = 0; index < node.count; ++index) {
    const uint8_t* element = elements + index * elementStride(node);
    if (!reinterpret_cast<const SamplePair*>(element)->liesWithin(windowBytes)) {
      return false;
    }
  }
  return true;
}

const MultiOutputNode* walkNode(BlobCursor& cursor, uint64_t windowBytes) {
  MultiOutputNode* node = cursor.take<MultiOutputNode>();
  if (node == nullptr || !isWithin<int32_t>(node->typeCode, kThresholdCode, kBandCode) ||
      node->outputs < 0) {
    return nullptr;
  }
  const uint8_t* elements = cursor.take<uint8_t>(node->count * elementStride(*node));
  const StoredI32* biases = cursor.take<StoredI32>(node->outputs);
  if (biases == nullptr || (cursor.checking() && !samplesWithin(*node, elements, windowBytes))) {
    return nullptr;
  }
  cursor.link(node->biases, biases);
  cursor.link(node->elements, elements);
  return node;
}

}  // namespace

void MultiOutputNode::evaluate(const uint8_t* window, StoredI32* out) const {
  std::copy_n(biases.get(), outputs.get(), out);
  if (typeCode == kBandCode) {
    sumElements<BandElement>(*this, window, out);
  } else {
    sumElements<ThresholdElement>(*this, window, out);
  }
}

std::optional<int64_t> walkSequence(BlobCursor& cursor, SequenceHeader& header,
                                    uint64_t windowBytes) {
  auto* table = cursor.take<Link<MultiOutputNode>>(header.nodeCount);
  if (table == nullptr) {
    return std::nullopt;
  }
  cursor.link(header.nodes, table);
  int64_t outputs = 0;
  for (Link<MultiOutputNode>& slot : std::span(table, header.nodeCount)) {
    const MultiOutputNode* node = walkNode(cursor, windowBytes);
    if (node == nullptr) {
      return std::nullopt;
    }
    cursor.link(slot, node);
    outputs += node->outputs;
  }
  return outputs;
}

int32_t PixDifSequence::outputsPerNode() const {
  return model().nodeCount > 0 ? model().nodes[0]->outputs.get() : 0;
}

void PixDifSequence::evaluate(const uint8_t* window, StoredI32* out) const {
  for (const MultiOutputNode* node : std::span(model().nodes.get(), model().nodeCount)) {
    node->evaluate(window, out);
    out += node->outputs;
  }
}

}  // namespace qev::face
