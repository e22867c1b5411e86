// Which "FACE" models the library takes, and what it does to them.
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "qev/face/detection.h"
#include "support/detector_model.h"
#include "support/drawing.h"
#include "support/odd_buffer.h"

namespace qev::face::test {
namespace {

// One byte for each pixel, so valid sample offsets run from 0 to 63 unless feature planes are on.
constexpr int32_t kWindowBytes = 8 * 8;
constexpr size_t kRecordCountOffset = kPayloadOffset;

// A root with a normal leaf (1) and its flipped partner (2), and a record (3) that nothing reaches.
DetectorSpec smallTree() {
  // The fixed seed gives the same tree on each call, so a case differs from the accepted one only
  // by its edit.
  Random random(1);
  const NodeSpec normal = randomNode(random, 9, 3, kWindowBytes);
  // The partner distance of -1 makes record 2 use record 1. The curve has two knots, which the
  // header test relies on when it counts back from the end of the blob.
  return {.tree = {.windowWidth = 8,
                   .windowHeight = 8,
                   .records = {{.node = constantNode(50), .children = {1, 2}},
                               {.node = normal},
                               {.node = flippedNode(normal, -1)},
                               {.node = normal}}},
          .curve = {.x = {0, 100}, .y = {0, 100}}};
}

// The work buffer has a fixed size because a refused model reports a work size of 0. The model is
// not const, since a successful call prepares it in place.
int32_t detectWith(OddBuffer& model) {
  const Image image = noisyBackground(20, 20, 1);
  OddBuffer work(1 << 16);
  FaceRecord face;
  uint32_t count = 0;
  return faceDetect(image.data(), 20, 20, 20, model.data(), 2, 1, 0.8f, 0, 0, 2, 1, &face, 1,
                    &count, work.data(), work.size());
}

// Both entry points must refuse the model, and its bytes must be unchanged afterwards, so a
// refusal leaves no half-prepared model behind.
void expectRefused(const Blob& blob) {
  OddBuffer model(blob);
  EXPECT_EQ(faceDetectWorkSize(20, 20, 20, model.data()), 0u);
  EXPECT_EQ(detectWith(model), FACE_ERROR_INVALID_MODEL);
  EXPECT_TRUE(model.contents() == blob);
}

void expectAccepted(const Blob& blob) {
  OddBuffer model(blob);
  EXPECT_EQ(detectWith(model), 0);
  // Acceptance also means that the library has marked the model as prepared.
  EXPECT_EQ(readI32(model.data(), kPreparedOffset), 1);
}

struct TreeCase {
  const char* name;
  std::function<void(TreeSpec&)> change;
};

// Each case edits a fresh smallTree, so the edits do not add up. The trace names the case that
// failed.
void forEachCase(const std::vector<TreeCase>& cases, void (*expect)(const Blob&)) {
  for (const auto& [name, change] : cases) {
    SCOPED_TRACE(name);
    DetectorSpec spec = smallTree();
    change(spec.tree);
    expect(spec.toBlob());
  }
}

// A root whose children are all the other records. With 94 records it has 93 children and is
// accepted; with 95 the model is refused.
void makeWideRoot(TreeSpec& tree, int32_t recordCount) {
  tree.records.assign(recordCount, {});
  for (int32_t child = 1; child < recordCount; ++child) {
    tree.records[0].children.push_back(child);
  }
}

// Replaces the whole tree by a single root that reads no samples, so only the window size can
// decide the verdict.
void makeConstant(TreeSpec& tree, int32_t width, int32_t height) {
  tree = {.windowWidth = width, .windowHeight = height, .records = {{}}};
}

TEST(FaceModel, RefusesWhatWouldCrashOrHang) {
  using Tree = TreeSpec;
  // Edits to records 1 and 2 hit nodes that a scan would visit. Those to record 3 show that a
  // wrong code or count is refused even where no child link leads.
  forEachCase(
      {
          {"narrow window", [](Tree& tree) { makeConstant(tree, 1, 8); }},
          {"window without rows", [](Tree& tree) { makeConstant(tree, 8, 0); }},
          {"no record", [](Tree& tree) { tree.records.clear(); }},
          {"95 records", [](Tree& tree) { makeWideRoot(tree, 95); }},
          {"child past the end", [](Tree& tree) { tree.records[0].children[1] = 4; }},
          {"negative child", [](Tree& tree) { tree.records[0].children[1] = -1; }},
          {"child twice", [](Tree& tree) { tree.records[0].children[1] = 1; }},
          {"cycle", [](Tree& tree) { tree.records[1].children = {0}; }},
          {"parent past the end", [](Tree& tree) { tree.records[2].parent = 4; }},
          {"sibling past the end",
           [](Tree& tree) {
             // Siblings are found through the parent, so record 3 now matters although the root
             // does not lead to it, and its child 94 is far past the last record.
             tree.records[2].parent = 3;
             tree.records[3].children = {94};
           }},
          {"huge child array", [](Tree& tree) { tree.records[3].storedChildCount = 0x7fffffff; }},
          {"label 0", [](Tree& tree) { tree.records[2].label = 0; }},
          {"label 136", [](Tree& tree) { tree.records[2].label = 136; }},
          {"code 0", [](Tree& tree) { tree.records[3].node = {.code = 0}; }},
          {"code 13", [](Tree& tree) { tree.records[3].node = {.code = 13}; }},
          {"code 37", [](Tree& tree) { tree.records[3].node = {.code = 37}; }},
          {"negative count", [](Tree& tree) { tree.records[3].node.storedCount = -1; }},
          {"count that wraps", [](Tree& tree) { tree.records[3].node.storedCount = 0x10000003; }},
          {"sample outside",
           [](Tree& tree) { tree.records[1].node.elements[2].pairs[0].second = kWindowBytes; }},
          {"flipped sample outside",
           [](Tree& tree) { tree.records[1].node.elements[0].mirroredPairs[0].first = 64; }},
          {"own partner", [](Tree& tree) { tree.records[2].node.partnerDistance = 0; }},
          {"later partner", [](Tree& tree) { tree.records[2].node.partnerDistance = 1; }},
          {"partner before the root",
           [](Tree& tree) { tree.records[2].node.partnerDistance = -3; }},
          {"far partner", [](Tree& tree) { tree.records[2].node.partnerDistance = 0xffffffff; }},
          {"short partner", [](Tree& tree) { tree.records[2].node.storedCount = 4; }},
      },
      expectRefused);
}

TEST(FaceModel, AcceptsOddButHarmlessContent) {
  using Tree = TreeSpec;
  // Each of these looks wrong, but the value is either not used or does no harm when it is.
  forEachCase(
      {
          {"as it is", [](Tree&) {}},
          {"smallest window", [](Tree& tree) { makeConstant(tree, 2, 1); }},
          {"94 records, all open", [](Tree& tree) { makeWideRoot(tree, 94); }},
          {"negative child count", [](Tree& tree) { tree.records[1].storedChildCount = -5; }},
          {"negative label", [](Tree& tree) { tree.records[1].label = -70000; }},
          {"label 135", [](Tree& tree) { tree.records[1].label = 135; }},
          {"label of a branch", [](Tree& tree) { tree.records[0].label = 999; }},
          {"parent of the root", [](Tree& tree) { tree.records[0].parent = -1; }},
          {"no divisor or reference",
           [](Tree& tree) { tree.scoreDivisor = tree.referenceSize = 0; }},
          {"sums that wrap",
           [](Tree& tree) { tree.records[0].node.bias = std::numeric_limits<int32_t>::max(); }},
          {"feature plane sample",
           [](Tree& tree) {
             // Feature planes make the window 4 x 64 = 256 bytes, so 255 is the last valid offset.
             tree.featurePlanes = true;
             tree.records[1].node.elements[0].pairs[0].first = 4 * kWindowBytes - 1;
           }},
          {"mirrored sample that nothing reads",
           [](Tree& tree) {
             // The flipped node now reads two elements of its partner, so the bad offset in the
             // third is out of its reach. A count of 4, more than the partner has, is refused
             // above.
             tree.records[2].node.storedCount = 2;
             tree.records[1].node.elements[2].mirroredPairs[0].first = 9999;
           }},
          {"flipped partner",
           [](Tree& tree) {
             // The copy keeps the distance of -1, so its partner is record 2, which is itself
             // flipped. The new child link makes the record reachable.
             tree.records[0].children.push_back(3);
             tree.records[3].node = tree.records[2].node;
           }},
          {"junk that nothing reaches",
           [](Tree& tree) {
             // The same kinds of faults are refused in records that a child or parent link
             // reaches.
             tree.records[3] = {.node = {.code = 4, .partnerDistance = 77, .storedCount = 9},
                                .label = 0,
                                .parent = 1000,
                                .children = {-1, 3}};
           }},
      },
      expectAccepted);

  DetectorSpec spec = smallTree();
  spec.curve = {};
  const Blob withoutKnots = spec.toBlob();
  expectAccepted(withoutKnots);
  // Bytes after the end given in the header are ignored, so a model may sit in a larger buffer.
  expectAccepted(resized(withoutKnots, withoutKnots.size() + 13));
}

TEST(FaceModel, RefusesADamagedHeaderAndEveryTruncation) {
  const Blob blob = smallTree().toBlob();
  // Counted back from the end: the trailer of 4 bytes, two knots of 8 bytes and another 24 bytes.
  // A different number of knots in smallTree would shift it.
  const size_t curveCountOffset = blob.size() - 4 - 2 * 8 - 24;
  // Each edit overwrites one 32-bit field. The counts are tried both negative and too large, since
  // a check of the upper bound alone would let -1 through.
  const std::pair<size_t, int32_t> edits[] = {{0, 0x54524150},
                                              {8, 0},
                                              {kTotalSizeOffset, -4},
                                              {kTotalSizeOffset, 8},  // its own trailer
                                              {blob.size() - 4, 0},
                                              {kRecordCountOffset, -1},
                                              {kRecordCountOffset, 0x7fffffff},
                                              {curveCountOffset, -1},
                                              {curveCountOffset, 3}};
  for (const auto& [offset, value] : edits) {
    SCOPED_TRACE(offset);
    // A new copy for each edit, so that an earlier one cannot be the cause of the refusal.
    Blob damaged = blob;
    writeI32(damaged, offset, value);
    expectRefused(damaged);
  }
  // The last table may reach into the trailer, but no further.
  for (size_t size = kPayloadOffset; size < blob.size() - 4; ++size) {
    SCOPED_TRACE(size);
    // The buffer has exactly the shortened size, while the header still gives the full one.
    expectRefused(resized(blob, size));
  }
}

TEST(FaceModel, IsPreparedOnceAndOnlyForItsAddress) {
  Blob file = smallTree().toBlob();
  OddBuffer model(file);
  // Asking for the work size is enough to prepare the model, so the bytes are copied after this
  // call.
  const uint32_t size = faceDetectWorkSize(20, 20, 20, model.data());
  const Blob prepared = model.contents();
  EXPECT_EQ(readI32(prepared.data(), kPreparedOffset), 1);
  EXPECT_EQ(faceDetectWorkSize(20, 20, 20, model.data()), size);
  EXPECT_EQ(detectWith(model), 0);
  // Neither the second size query nor the detection has changed a byte, so the preparation is not
  // repeated.
  EXPECT_TRUE(model.contents() == prepared);

  // The copy goes into a new buffer while the first is still alive, so its address differs from
  // the one it was prepared for.
  expectRefused(prepared);
  // The mark alone, without the rest of the preparation, must not pass for a prepared model.
  writeI32(file, kPreparedOffset, 1);
  expectRefused(file);
  // Any other value, such as 2, does not count as the mark; the model is prepared as usual and
  // ends up with 1.
  writeI32(file, kPreparedOffset, 2);
  expectAccepted(file);
}

}  // namespace
}  // namespace qev::face::test
