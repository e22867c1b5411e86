/*
 * Writes classifier specs into the byte layout of a model and computes, from the same specs and in
 * plain loops, what such a classifier should give. A node's code selects the kind of test, whether
 * mirrored pairs follow the normal ones and whether an element ends with a rejection threshold.
 * writeElement and contribution both branch on kindOf, so a change to a kind has to reach both.
 * For a tree or a sequence, the caller writes the header, then any fields of its format, then the
 * tables.
 */
#include "support/classifier_specs.h"

#include <algorithm>
#include <limits>
#include <span>

namespace qev::face::test {
namespace {

enum class Kind { kSingle, kDouble, kGrid, kMask };

bool isOneOf(int32_t code, std::initializer_list<int32_t> codes) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The order of the checks matters: 25 to 30 are masks only because 31 and above have already left.
// Below 25, a code that is not in the list counts as single.
Kind kindOf(int32_t code) {
  if (code >= 31) {
    return Kind::kGrid;
  }
  if (code >= 25) {
    return Kind::kMask;
  }
  return isOneOf(code, {2, 5, 6, 8, 11, 12}) ? Kind::kDouble : Kind::kSingle;
}

// A flipped code is that of its normal partner plus one: 3 has mirrored pairs because 4 is
// flipped.
bool hasMirroredPairs(int32_t code) { return isFlippedCode(code + 1); }

bool isCascadeCode(int32_t code) {
  return isOneOf(code, {7, 8, 9, 10, 11, 12, 28, 29, 30, 34, 35, 36});
}

void writeElement(BlobWriter& out, int32_t code, const ElementSpec& element) {
  const Kind kind = kindOf(code);
  const size_t pairCount = kind == Kind::kMask ? 3 : kind == Kind::kGrid ? 2 : 1;
  out.all(std::span(element.pairs).first(pairCount));
  if (hasMirroredPairs(code)) {
    out.all(std::span(element.mirroredPairs).first(pairCount));
  }
  const std::span thresholds(element.thresholds);
  const std::span weights(element.weights);
  // The order of fields differs by kind: single and double put weights before thresholds, grid and
  // mask put thresholds first.
  switch (kind) {
    case Kind::kSingle:
      out.i16(weights[0]).i16(thresholds[0]);
      break;
    case Kind::kDouble:
      out.all(weights.first(2)).all(thresholds.first(2));
      break;
    case Kind::kGrid:
      out.all(thresholds).all(weights);
      break;
    case Kind::kMask:
      out.all(thresholds.first(3)).u8(element.mask).unread(1).i16(weights[0]);
      break;
  }
  if (isCascadeCode(code)) {
    // Keeps the rejection at a multiple of four bytes from the element's start. A grid has 8 + 8 +
    // 18 = 34 bytes before it and a mask 12 + 10 = 22, so both need two more; single and double
    // already fit.
    out.unread(pairCount > 1 ? 2 : 0).i32(element.rejection);
  }
}

void writeNode(BlobWriter& out, const NodeSpec& node) {
  out.pointerField().i32(node.code).i32(node.storedCount.value_or(countOf(node.elements)));
  out.i32(node.bias).unread(4).i64(node.partnerDistance);
  // A flipped node still stores its element count, but the elements themselves are written only
  // with its partner, `partnerDistance` nodes away.
  if (!isFlippedCode(node.code)) {
    for (const ElementSpec& element : node.elements) {
      writeElement(out, node.code, element);
    }
  }
}

void writeMultiOutputElement(BlobWriter& out, int32_t code, const MultiOutputElementSpec& element) {
  out.u16(element.pair.first).u16(element.pair.second).i16(element.weight);
  if (code == 2) {
    out.unread(2).all(element.thresholds);
  } else {
    out.i16(element.thresholds[0]);
  }
  // One bit for each output, lowest bit first, set where the weight is added. All start set and
  // the subtracting ones are cleared, so unused high bits stay 1: {true, false, true} gives 0xfd.
  std::vector<uint8_t> signs((element.adds.size() + 7) / 8, 0xff);
  for (size_t output = 0; output < element.adds.size(); ++output) {
    signs[output / 8] ^= element.adds[output] ? 0 : 1 << output % 8;
  }
  // Junk fills an odd number of sign bytes up to an even one, so the next element's 16-bit fields
  // stay on even offsets.
  out.all(signs).unread(signs.size() % 2);
}

// What one element adds to the sum. A flipped code reads the mirrored pairs with the same
// thresholds and weights, and a difference equal to the threshold does not count as above.
int32_t contribution(int32_t code, const ElementSpec& element, const uint8_t* window) {
  const auto& pairs = isFlippedCode(code) ? element.mirroredPairs : element.pairs;
  const auto above = [&](int pair, int threshold) {
    return window[pairs[pair].first] - window[pairs[pair].second] > element.thresholds[threshold];
  };
  const auto& weights = element.weights;
  switch (kindOf(code)) {
    case Kind::kSingle:
      return above(0, 0) ? weights[0] : 0;
    case Kind::kDouble:
      return (above(0, 0) ? weights[0] : 0) + (above(0, 1) ? weights[1] : 0);
    case Kind::kGrid:
      // The two thresholds of each pair sort its difference into level 0, 1 or 2, whatever their
      // order. Levels 2 and 1 select weight 3 * 2 + 1 = 7 of the nine.
      return weights[3 * (above(0, 0) + above(0, 1)) + above(1, 2) + above(1, 3)];
    case Kind::kMask:
      break;
  }
  // The three outcomes form a bit number from 0 to 7, the first pair being the highest bit. Above,
  // not above, above gives bit 5, and the weight is added if the mask has that bit, else
  // subtracted.
  const int bit = 4 * above(0, 0) + 2 * above(1, 1) + above(2, 2);
  return (element.mask & 1 << bit) != 0 ? weights[0] : -weights[0];
}

bool fires(int32_t code, const MultiOutputElementSpec& element, const uint8_t* window) {
  const int difference = window[element.pair.first] - window[element.pair.second];
  const auto [first, second] = element.thresholds;
  if (code == 1) {
    return difference > first;
  }
  // The range excludes its lower end and includes its upper one, with the thresholds in either
  // order. Two equal thresholds never fire.
  return difference > std::min(first, second) && difference <= std::max(first, second);
}

PairSpec randomPair(Random& random, int32_t windowBytes) {
  const auto offset = [&] { return static_cast<uint16_t>(random.between(0, windowBytes - 1)); };
  return {offset(), offset()};
}

int16_t randomWithin(Random& random, int32_t limit) {
  return static_cast<int16_t>(random.between(-limit, limit));
}

}  // namespace

bool isFlippedCode(int32_t code) { return isOneOf(code, {4, 6, 10, 12, 27, 30, 33, 36}); }

NodeSpec constantNode(int32_t score) { return {.bias = score}; }

// Every element gets values for all fields, whatever the code uses, so the number of values
// requested does not depend on the code. Equal seeds and counts therefore give comparable nodes.
NodeSpec randomNode(Random& random, int32_t code, int32_t count, int32_t windowBytes) {
  NodeSpec node = {.code = code, .bias = randomWithin(random, 50)};
  node.elements.resize(count);
  for (ElementSpec& element : node.elements) {
    std::ranges::generate(element.pairs, [&] { return randomPair(random, windowBytes); });
    std::ranges::generate(element.mirroredPairs, [&] { return randomPair(random, windowBytes); });
    std::ranges::generate(element.thresholds, [&] { return randomWithin(random, 40); });
    std::ranges::generate(element.weights, [&] { return randomWithin(random, 20); });
    element.mask = static_cast<uint8_t>(random.between(0, 255));
    element.rejection = random.between(-60, 0);
  }
  return node;
}

NodeSpec flippedNode(NodeSpec normal, int64_t distance) {
  // The elements stay in the copy although writeNode skips them, because expectedScore needs them
  // to evaluate the flipped node.
  ++normal.code;
  normal.partnerDistance = distance;
  return normal;
}

MultiOutputNodeSpec randomMultiOutputNode(Random& random, int32_t code, int32_t count,
                                          int32_t outputs, int32_t windowBytes) {
  MultiOutputNodeSpec node = {.code = code, .biases = std::vector<int32_t>(outputs)};
  std::ranges::generate(node.biases, [&] { return randomWithin(random, 1000); });
  node.elements.resize(count);
  for (MultiOutputElementSpec& element : node.elements) {
    element.pair = randomPair(random, windowBytes);
    element.weight = randomWithin(random, 30000);
    std::ranges::generate(element.thresholds, [&] { return randomWithin(random, 60); });
    for (int32_t output = 0; output < outputs; ++output) {
      element.adds.push_back(random.between(0, 1) == 1);
    }
  }
  return node;
}

void writeTreeHeader(BlobWriter& out, const TreeSpec& tree) {
  out.i32(countOf(tree.records)).i32(tree.windowWidth).i32(tree.windowHeight);
  out.i32(tree.referenceSize).pointerField(2).i32(tree.scoreDivisor);
  out.u8(tree.featurePlanes).unread(3);
}

void writeTreeTables(BlobWriter& out, const TreeSpec& tree, bool withChildArrays) {
  for (const RecordSpec& record : tree.records) {
    out.i32(record.id).i32(record.label).i32(record.parent);
    // An override changes only the stored count; the arrays below still hold the real children.
    out.i32(record.storedChildCount.value_or(countOf(record.children)));
    out.pointerField(2).u8(record.restart).unread(7);
  }
  if (withChildArrays) {
    for (const RecordSpec& record : tree.records) {
      std::vector<int32_t> margins = record.margins;
      // Gives each child exactly one margin: missing ones get the lowest value, surplus ones are
      // cut off.
      margins.resize(record.children.size(), std::numeric_limits<int32_t>::min());
      out.all(record.children).all(margins);
    }
  }
  // One pointer for each record, then the nodes in the order of the records.
  out.pointerField(tree.records.size());
  for (const RecordSpec& record : tree.records) {
    writeNode(out, record.node);
  }
}

void writeSequenceHeader(BlobWriter& out, const SequenceSpec& sequence) {
  out.i32(countOf(sequence.nodes)).i32(sequence.windowWidth).i32(sequence.windowHeight);
  out.i32(sequence.scoreDivisor).pointerField().i32(sequence.distanceReference);
  out.u8(sequence.featurePlanes).unread(3);
}

void writeSequenceTables(BlobWriter& out, const SequenceSpec& sequence) {
  out.pointerField(sequence.nodes.size());
  for (const MultiOutputNodeSpec& node : sequence.nodes) {
    // The number of biases is also the number of outputs, so each element's `adds` needs as many
    // entries.
    out.pointerField().i32(node.code).i32(countOf(node.elements)).i32(countOf(node.biases));
    out.unread(4).pointerField(2);
    for (const MultiOutputElementSpec& element : node.elements) {
      writeMultiOutputElement(out, node.code, element);
    }
    out.all(node.biases);
  }
}

// Only the length of `x` is stored, so `y` must have the same length.
void writeCurve(BlobWriter& out, const CurveSpec& curve) {
  out.i32(countOf(curve.x)).unread(4).pointerField(2).all(curve.x).all(curve.y);
}

std::optional<int32_t> expectedScore(const NodeSpec& node, const uint8_t* window,
                                     int32_t startSum) {
  int32_t sum = startSum;
  for (const ElementSpec& element : node.elements) {
    sum += contribution(node.code, element, window);
    // Checked after each element and before the bias is added. A sum equal to the rejection goes
    // on: with a rejection of -10, -10 continues and -11 ends the evaluation.
    if (isCascadeCode(node.code) && sum < element.rejection) {
      return std::nullopt;
    }
  }
  return sum + node.bias;
}

// Outputs of all nodes in a row: a node with two biases followed by one with three gives five
// values. The score divisor is not applied.
std::vector<int32_t> expectedOutputs(const SequenceSpec& sequence, const uint8_t* window) {
  std::vector<int32_t> outputs;
  for (const MultiOutputNodeSpec& node : sequence.nodes) {
    for (size_t output = 0; output < node.biases.size(); ++output) {
      int32_t sum = node.biases[output];
      for (const MultiOutputElementSpec& element : node.elements) {
        if (fires(node.code, element, window)) {
          sum += element.adds[output] ? element.weight : -element.weight;
        }
      }
      outputs.push_back(sum);
    }
  }
  return outputs;
}

}  // namespace qev::face::test
