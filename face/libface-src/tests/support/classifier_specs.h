// Classifiers as plain values: how each is written into a model, and what it should compute.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "support/blob_writer.h"
#include "support/random.h"

namespace qev::face::test {

struct PairSpec {
  uint16_t first = 0;
  uint16_t second = 0;
};

// Room for the largest kind of test; each code uses the first few of each.
struct ElementSpec {
  std::array<PairSpec, 3> pairs = {};
  std::array<PairSpec, 3> mirroredPairs = {};
  std::array<int16_t, 4> thresholds = {};
  std::array<int16_t, 9> weights = {};
  uint8_t mask = 0;
  int32_t rejection = 0;
};

struct NodeSpec {
  int32_t code = 1;
  int32_t bias = 0;
  std::vector<ElementSpec> elements =
      {};  // of a flipped node: a copy of its partner's, not written
  int64_t partnerDistance = 0;
  std::optional<int32_t> storedCount = {};  // to write a wrong one
};

struct RecordSpec {
  NodeSpec node = {};
  int32_t label = 1;
  int32_t parent = 0;
  std::vector<int32_t> children = {};
  std::vector<int32_t> margins = {};  // missing ones drop no child
  bool restart = false;
  int32_t id = 0;
  std::optional<int32_t> storedChildCount = {};
};

struct TreeSpec {
  int32_t windowWidth = 24;
  int32_t windowHeight = 24;
  int32_t referenceSize = 20;
  int32_t scoreDivisor = 1;
  bool featurePlanes = false;
  std::vector<RecordSpec> records = {};
};

struct CurveSpec {
  std::vector<float> x = {};
  std::vector<float> y = {};
};

struct MultiOutputElementSpec {
  PairSpec pair = {};
  int16_t weight = 0;
  std::array<int16_t, 2> thresholds = {};
  std::vector<bool> adds = {};  // for each output
};

struct MultiOutputNodeSpec {
  int32_t code = 1;
  std::vector<int32_t> biases = {};  // one for each output
  std::vector<MultiOutputElementSpec> elements = {};
};

struct SequenceSpec {
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  int32_t scoreDivisor = 1;
  int32_t distanceReference = 0;
  bool featurePlanes = false;
  std::vector<MultiOutputNodeSpec> nodes = {};
};

inline constexpr std::array<int32_t, 24> kNodeCodes = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36};

bool isFlippedCode(int32_t code);

// A node that gives every window this score.
NodeSpec constantNode(int32_t score);
NodeSpec randomNode(Random& random, int32_t code, int32_t count, int32_t windowBytes);
// The flipped node that shares the elements of `normal`, `distance` nodes from itself.
NodeSpec flippedNode(NodeSpec normal, int64_t distance);
MultiOutputNodeSpec randomMultiOutputNode(Random& random, int32_t code, int32_t count,
                                          int32_t outputs, int32_t windowBytes);

// Formats put fields of their own between a header and its tables.
void writeTreeHeader(BlobWriter& out, const TreeSpec& tree);  // 40 bytes
void writeTreeTables(BlobWriter& out, const TreeSpec& tree, bool withChildArrays);
void writeSequenceHeader(BlobWriter& out, const SequenceSpec& sequence);  // 32 bytes
void writeSequenceTables(BlobWriter& out, const SequenceSpec& sequence);
void writeCurve(BlobWriter& out, const CurveSpec& curve);

// The plain way to evaluate them. Empty: rejected.
std::optional<int32_t> expectedScore(const NodeSpec& node, const uint8_t* window, int32_t startSum);
std::vector<int32_t> expectedOutputs(const SequenceSpec& sequence, const uint8_t* window);

}  // namespace qev::face::test
