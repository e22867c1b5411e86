/*
 * Writes attribute and age models, and builds examples whose answers follow from the size of a
 * drawn mouth or eye. Their trees count dark pixels along a line in an aligned face, so the sum is
 * a length in pixels. Both formats list all record headers first and then the classifiers in the
 * same order, which a reader has to follow.
 */
#include "support/estimator_models.h"

namespace qev::face::test {
namespace {

// Where things are in an aligned face of this size.
constexpr int32_t kSide = 64;
// Offsets are row * kSide + column: the cheek is row 38, column 18, at byte 2450.
constexpr int32_t kCheek = 38 * kSide + 18;
constexpr int32_t kMouthRowStart = 50 * kSide + 12;
constexpr int32_t kRightEyeColumnStart = 15 * kSide + 20;

// Counts the pixels along a line that are much darker than the cheek.
TreeSpec darkPixelCounter(int32_t first, int32_t step, int32_t count) {
  // The default code 1 adds the weight when cheek minus pixel is above 100, and the bias is 0, so
  // the score is the count. On a cheek of grey 200, a mouth of 50 counts and a nose of 110 does
  // not.
  NodeSpec node;
  for (int32_t i = 0; i < count; ++i) {
    const PairSpec pair = {kCheek, static_cast<uint16_t>(first + i * step)};
    node.elements.push_back({.pairs = {pair}, .thresholds = {100}, .weights = {1}});
  }
  return {.windowWidth = kSide, .windowHeight = kSide, .records = {{.node = node}}};
}

TreeSpec mouthWidth() { return darkPixelCounter(kMouthRowStart, 1, 40); }

void writeClassifier(BlobWriter& out, const TreeSpec& tree, bool withChildArrays) {
  out.pointerField(2);
  writeTreeHeader(out, tree);
  writeTreeTables(out, tree, withChildArrays);
}

}  // namespace

Blob AttributeModelSpec::toBlob() const {
  BlobWriter out("ATTR", "PD33", variant);
  out.i32(countOf(records)).unread(4).pointerField();
  for (const AttributeSpec& record : records) {
    out.i32(record.id).i32(record.faceWidth).i32(record.faceHeight).i32(record.alignType);
    out.bounds(record.poses).i32(record.mirror).unread(4).pointerField(2);
  }
  for (const AttributeSpec& record : records) {
    writeClassifier(out, record.tree, /*withChildArrays=*/false);
    writeCurve(out, record.curve);
  }
  return out.finish();
}

AttributeModelSpec drawnFaceAttributes() {
  const AttributeSpec smile = {.id = 17,
                               .faceWidth = kSide,
                               .faceHeight = kSide,
                               .tree = mouthWidth(),
                               .curve = {.x = {10, 34}, .y = {0, 100}}};
  // The eyes reuse the smile's face size and count down a column: 20 pixels from row 15, with 2
  // and 18 as the curve's ends.
  AttributeSpec rightEye = smile;
  rightEye.id = 19;
  rightEye.tree = darkPixelCounter(kRightEyeColumnStart, kSide, 20);
  rightEye.curve.x = {2, 18};
  // Keeps the right eye's tree and curve, so it still reads the right eye's column; the id and the
  // mirror flag are what differ.
  AttributeSpec leftEye = rightEye;
  leftEye.id = 20;
  leftEye.mirror = true;
  return {.variant = "ALL1", .records = {smile, rightEye, leftEye}};
}

Blob AgeModelSpec::toBlob() const {
  BlobWriter out("AGET", "PD33");
  out.i32(countOf(records)).unread(4).pointerField();
  for (const AgeSpec& record : records) {
    out.i32(record.alignType).bounds(record.poses).i32(record.mirror.has_value()).unread(8);
    // Both branches fill 16 bytes, so mirrored and plain records have the same size.
    if (record.mirror) {
      out.i64(record.mirror->treeOf).i64(record.mirror->labelsOf);
    } else {
      out.pointerField(2);
    }
  }
  for (const AgeSpec& record : records) {
    if (!record.mirror) {
      // Labels take two bytes each, so three of them can leave the next classifier off a multiple
      // of 8. Mirrored records write nothing here.
      writeClassifier(out.alignTo(8), record.tree, /*withChildArrays=*/true);
      out.all(record.labels);
    }
  }
  return out.finish();
}

AgeModelSpec drawnFaceAges() {
  AgeSpec record = {.tree = mouthWidth(), .labels = {{20, 30}, {50, 70}, {5, 9}}};
  // The two added records have no elements and a bias of 0, so their nodes leave a running sum
  // unchanged.
  record.tree.records.resize(3);
  record.tree.records[0].children = {1, 2};
  record.tree.records[0].margins = {18, 26};
  return {{record}};
}

}  // namespace qev::face::test
