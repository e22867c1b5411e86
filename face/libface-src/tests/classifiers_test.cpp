#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <utility>

#include "classifiers/pix_dif_cascade_tree.h"
#include "classifiers/pix_dif_sequence.h"
#include "classifiers/pix_dif_tree.h"
#include "frame/model_blob.h"
#include "prepared_tree.h"
#include "support/classifier_specs.h"

namespace qev::face::test {
namespace {

using ::testing::FieldsAre;

constexpr int32_t kWindowBytes = 24 * 24;
constexpr uint8_t kBlankWindow[kWindowBytes] = {};

// Low in contrast, so that differences often equal their thresholds.
std::vector<uint8_t> randomWindow(Random& random) {
  std::vector<uint8_t> window = random.bytes(kWindowBytes);
  for (uint8_t& sample : window) {
    sample = 100 + sample % 64;
  }
  return window;
}

NodeSpec rejectingNode() { return {.code = 7, .elements = {{.rejection = 1 << 30}}}; }

TEST(NodeClassifier, EveryCodeAgreesWithThePlainEvaluation) {
  Random random(1);
  TreeSpec spec;
  for (const int32_t code : kNodeCodes) {
    spec.records.push_back({.node = isFlippedCode(code)
                                        ? flippedNode(spec.records.back().node, -1)
                                        : randomNode(random, code, 30, kWindowBytes)});
    spec.records.back().node.bias = code;
  }
  const PreparedTree tree(spec);
  for (size_t index = 0; index < spec.records.size(); ++index) {
    const NodeSpec& expected = spec.records[index].node;
    const PixDifClassifier& node = *tree.model().nodes[index];
    SCOPED_TRACE(expected.code);
    int rejections = 0;
    constexpr int kTrials = 200;
    for (int trial = 0; trial < kTrials; ++trial) {
      const std::vector<uint8_t> window = randomWindow(random);
      const int32_t startSum = random.between(-20, 200);
      const std::optional<int32_t> score = expectedScore(expected, window.data(), startSum);
      ASSERT_EQ(node.evaluate(window.data(), startSum), score.value_or(kRejectScore));
      rejections += score ? 0 : 1;
    }
    EXPECT_LT(rejections, kTrials);
    EXPECT_EQ(node.isCascade(), rejections > 0);
    EXPECT_EQ(node.acceptThreshold(),
              rejections > 0 ? expected.elements.back().rejection + expected.bias : 0);
  }
}

TEST(NodeClassifier, ACascadePassesAtItsThresholdAndSumsWrap) {
  const NodeSpec node = {.code = 7,
                         .bias = 100,
                         .elements = {{.thresholds = {-1}, .weights = {5}, .rejection = 5},
                                      {.thresholds = {-1}, .weights = {50}}}};
  const PreparedTree tree({.records = {{.node = node}, {.node = constantNode(kInt32Max)}}});
  EXPECT_EQ(tree.model().nodes[0]->evaluate(kBlankWindow, 0), 155);
  EXPECT_EQ(tree.model().nodes[0]->evaluate(kBlankWindow, -1), kRejectScore);
  EXPECT_EQ(tree.model().nodes[1]->evaluate(kBlankWindow, 3), kInt32Min + 2);
}

template <typename Classifier>
TreeResult evaluate(const std::vector<RecordSpec>& records) {
  const PreparedTree tree({.records = records});
  Classifier classifier;
  classifier.setModel(&tree.model());
  return classifier.evaluate(kBlankWindow);
}

RecordSpec leaf(int32_t score, int32_t label, int32_t parent = 0) {
  return {.node = constantNode(score), .label = label, .parent = parent};
}

RecordSpec branch(int32_t score, std::vector<int32_t> children, std::vector<int32_t> margins = {}) {
  return {
      .node = constantNode(score), .children = std::move(children), .margins = std::move(margins)};
}

TEST(CascadeTree, SearchOrderMarginsAndDeadEnds) {
  RecordSpec restarting = leaf(5, 1);
  restarting.restart = true;
  RecordSpec deadEnd = leaf(1, 1);
  deadEnd.storedChildCount = -1;
  const RecordSpec rejecting = {.node = rejectingNode(), .label = 9};
  const struct {
    const char* name;
    std::vector<RecordSpec> records;
    TreeResult expected;
  } cases[] = {
      {"rejecting root",
       {{.node = rejectingNode(), .children = {1}}, leaf(1, 1)},
       {kRejectScore, -1}},
      {"child continues the sum", {branch(10, {1}), leaf(5, 1)}, {15, 1}},
      {"child restarts", {branch(10, {1}), restarting}, {5, 1}},
      {"lowest first", {branch(0, {1, 2, 3}), leaf(7, 1), leaf(3, 2), leaf(5, 3)}, {3, 2}},
      {"earlier of equals", {branch(0, {1, 2}), leaf(3, 1), leaf(3, 2)}, {3, 1}},
      {"at the margin", {branch(0, {1, 2}, {0, -4}), leaf(7, 1), leaf(3, 2)}, {3, 2}},
      {"past the margin", {branch(0, {1, 2}, {0, -3}), leaf(7, 1), leaf(3, 2)}, {7, 1}},
      {"all dropped", {branch(0, {1, 2}, {5, 5}), leaf(7, 1), leaf(3, 2)}, {kRejectScore, -1}},
      {"rejected sibling", {branch(0, {1, 2}, {5, 5}), rejecting, leaf(3, 2)}, {3, 2}},
      {"dead end", {branch(0, {1, 2}), deadEnd, leaf(3, 2)}, {3, 2}},
      {"back to an open branch",
       {branch(0, {1, 2}), branch(1, {3}), leaf(5, 2), leaf(9, 3, 1)},
       {5, 2}},
      {"sibling not yet evaluated",
       {branch(0, {1, 2}), branch(1, {3}, {1000}), branch(50, {4}), leaf(1, 3, 2), leaf(1, 4, 2)},
       {2, 3}},
  };
  for (const auto& [name, records, expected] : cases) {
    EXPECT_THAT(evaluate<PixDifCascadeTree>(records), FieldsAre(expected.score, expected.label))
        << name;
  }
}

TEST(CascadeTree, BindingScalingAndLookup) {
  std::vector<RecordSpec> records = {branch(0, {1, 2}), leaf(0, 1), leaf(0, 1)};
  records[1].id = 41;
  records[2].id = 42;
  const PreparedTree tree({.scoreDivisor = 8, .records = records});
  PixDifCascadeTree classifier;
  EXPECT_EQ(classifier.setModel(nullptr), EngineResult::kInvalidArgument);
  ASSERT_EQ(classifier.setModel(&tree.model()), EngineResult::kOk);
  EXPECT_EQ(classifier.findLeafId(1), 41);
  EXPECT_EQ(classifier.findLeafId(2), -1);
  EXPECT_EQ(classifier.normalise(-20), -2.5f);
  EXPECT_EQ(classifier.denormalise(2.45f), 20);
  EXPECT_EQ(classifier.denormalise(-2.5f), -19);
  EXPECT_EQ(classifier.denormalise(1e30f), kInt32Max);
}

TEST(BinaryTree, DescendsUntilAScoreLiesBetweenTheThresholds) {
  const auto descend = [](int32_t rootScore) {
    return evaluate<PixDifTree>({branch(rootScore, {1, 2}, {-5, 5}), leaf(99, 0),
                                 branch(30, {3, 4}, {40, 50}), leaf(99, 0), leaf(99, 0)});
  };
  EXPECT_THAT(descend(5), FieldsAre(5, 0));
  EXPECT_THAT(descend(-5), FieldsAre(-5, 0));
  EXPECT_THAT(descend(6), FieldsAre(6, 1));
  EXPECT_THAT(descend(-6), FieldsAre(30, 4));
  EXPECT_THAT(evaluate<PixDifTree>({leaf(99, 7)}), FieldsAre(0, 0));
}

OddBuffer sequenceBlob(const SequenceSpec& spec) {
  BlobWriter out("TEST", "SEQU");
  writeSequenceHeader(out, spec);
  writeSequenceTables(out, spec);
  return OddBuffer(out.finish());
}

const SequenceHeader* prepareSequence(OddBuffer& blob) {
  constexpr ModelFormat kFormats[] = {
      {"TEST", "SEQU", [](BlobCursor& cursor) {
         SequenceHeader* header = cursor.take<SequenceHeader>();
         return walkSequence(cursor, *header, kWindowBytes).has_value();
       }}};
  return static_cast<const SequenceHeader*>(preparePayload(blob.data(), kFormats));
}

TEST(Sequence, AgreesWithThePlainEvaluation) {
  Random random(2);
  SequenceSpec spec;
  for (const int32_t outputs : {12, 1, 8, 0, 17, 24}) {
    for (const int32_t code : {1, 2}) {
      spec.nodes.push_back(randomMultiOutputNode(random, code, 20, outputs, kWindowBytes));
    }
  }
  OddBuffer blob = sequenceBlob(spec);
  PixDifSequence sequence;
  ASSERT_EQ(sequence.setModel(prepareSequence(blob)), EngineResult::kOk);
  EXPECT_EQ(sequence.outputsPerNode(), 12);
  for (int trial = 0; trial < 30; ++trial) {
    const std::vector<uint8_t> window = randomWindow(random);
    const std::vector<int32_t> expected = expectedOutputs(spec, window.data());
    std::vector<StoredI32> outputs(expected.size());
    sequence.evaluate(window.data(), outputs.data());
    ASSERT_EQ(std::vector<int32_t>(outputs.begin(), outputs.end()), expected);
  }
}

TEST(Sequence, RefusesUnknownCodesAndSamplesOutsideTheWindow) {
  Random random(3);
  SequenceSpec spec = {.nodes = {randomMultiOutputNode(random, 3, 2, 4, kWindowBytes)}};
  OddBuffer unknownCode = sequenceBlob(spec);
  EXPECT_EQ(prepareSequence(unknownCode), nullptr);

  spec.nodes[0].code = 2;
  spec.nodes[0].elements[1].pair.second = kWindowBytes;
  OddBuffer outside = sequenceBlob(spec);
  EXPECT_EQ(prepareSequence(outside), nullptr);
}

}  // namespace
}  // namespace qev::face::test
