/*
 * Walks the payload of a part model, links its tables together and tests that every record can be
 * scanned within its windows. One walk serves both model kinds, which differ in whether score
 * curves follow the trees. The tests on a record are made only while the cursor is checking.
 */
#include "parts/part_model.h"

#include "frame/model_blob.h"

namespace qev::face {
namespace {

constexpr TreeFormat kTreeFormat = {{8, 11, 12, 34, 35, 36}, /*hasChildArrays=*/false};

bool searchesNothing(const PartRecord& record) {
  return record.searchWidth == 0 || record.searchHeight == 0;
}

int64_t firstSearchedByte(const PartRecord& record, int64_t stride) {
  return record.searchY * stride + record.searchX;
}

bool searchesInsideWindow(const PartRecord& record, const PartModel& model) {
  // Negative sizes are turned away first, since they would shorten the length below and let a bad
  // region pass.
  if (record.searchWidth < 0 || record.searchHeight < 0) {
    return false;
  }
  const int64_t stride = model.windowWidth;
  const int64_t first = firstSearchedByte(record, stride);
  // The last row counts only for its width. In a 64 by 64 window, a region 8 wide and 2 high at x
  // 60, y 10 starts at byte 700 and spans 72 bytes, so it passes although it runs over the side.
  const int64_t length = (record.searchHeight - 1) * stride + record.searchWidth;
  return searchesNothing(record) || isWithin(first, 0, stride * model.windowHeight - length);
}

bool scansForever(const PartRecord& record) {
  // From 1.0, a factor of 1.1 leads to 1.1 and 1.21, which never gets below a last scale of 0.5.
  return record.scaleFactor >= 1 && record.firstScale >= record.lastScale;
}

bool isSound(const PartRecord& record, const TreeTables& tables, const PartModel& model) {
  const PixDifTreeModel& tree = record.cascade.tree;
  const uint64_t bytes = windowBytes(tree.windowWidth, tree.windowHeight, tree.featurePlanes != 0);
  return hasScannableWindow(tree) && tables.isSoundAsRootAlone(bytes) &&
         searchesInsideWindow(record, model) && !scansForever(record);
}

template <bool hasCurves>
bool walkPartModel(BlobCursor& cursor) {
  PartModel* model = cursor.take<PartModel>();
  if (model == nullptr || model->windowWidth < 1 || model->windowHeight < 1 ||
      model->partCount < 1) {
    return false;
  }
  const StoredF32* centres = cursor.take<StoredF32>(model->poseCount);
  PartRecord* firstRecord = cursor.take<PartRecord>(model->partCount);
  if (firstRecord == nullptr) {
    return false;
  }
  cursor.link(model->parts, firstRecord);
  cursor.link(model->poseCentres, centres);

  const std::span records(firstRecord, model->partCount);
  for (PartRecord& record : records) {
    const auto tables = TreeTables::walk(cursor, record.cascade.tree, kTreeFormat);
    if (!tables || (cursor.checking() && !isSound(record, *tables, *model))) {
      return false;
    }
  }
  // The curves lie behind the trees of all records, so this loop cannot be merged with the one
  // above.
  for (PartRecord& record : records) {
    const ScoreCurve* curve = hasCurves ? ScoreCurve::walk(cursor) : nullptr;
    if (hasCurves && curve == nullptr) {
      return false;
    }
    cursor.link(record.cascade.curve, curve);
  }
  return true;
}

constexpr ModelFormat kFormats[] = {{"PART", "PD33", walkPartModel</*hasCurves=*/true>},
                                    {"ALLP", "PD33", walkPartModel</*hasCurves=*/false>}};

}  // namespace

ConstPlane PartRecord::searchRegion(const ConstPlane& window) const {
  // An empty region passes the check with any origin, so its offset must not be used to form a
  // pointer.
  const int64_t first = searchesNothing(*this) ? 0 : firstSearchedByte(*this, window.stride);
  return {window.pixels + first, searchWidth, searchHeight, window.stride};
}

int32_t preparePartModel(const void* blob, const PartModel** out) {
  return prepareModel(blob, kFormats, out);
}

}  // namespace qev::face
