#include "estimators/age_model.h"

#include <algorithm>
#include <bit>
#include <bitset>

#include "frame/model_blob.h"

namespace qev::face {
namespace {

constexpr TreeFormat kTreeFormat = {{1, 2}, /*hasChildArrays=*/true};
constexpr int32_t kDataAlignment = 8;

// Whether every descent ends, and ends at a record with a label. Branches may join again, so rather
// than follow paths, this works up from the leaves: a branch is judged once both its children are.
// One that leads into a cycle or out of range never is.
class DescentCheck {
 public:
  // The marks are on the stack; a tree of this size would be megabytes long.
  static constexpr int32_t kMaxRecords = 1 << 15;

  DescentCheck(const TreeTables& tables, int32_t labelCount, uint64_t windowBytes)
      : tables_(tables),
        usable_(std::min({static_cast<int32_t>(tables.records().size()), labelCount, kMaxRecords})),
        windowBytes_(windowBytes) {}

  bool isSound() {
    while (usable_ > 0 && !judged_[0] && sweep()) {
    }
    return sound_[0];
  }

 private:
  // Backward, since children usually follow their parents. Whether it judged any record.
  bool sweep() {
    bool progressed = false;
    const StoredI32* children = tables_.children(usable_ - 1).data();
    for (int32_t index = usable_ - 1; index >= 0; --index) {
      progressed |= !judged_[index] && judge(index, children);
      if (index > 0) {
        children -= 2 * tables_.records()[index - 1].childArraySize();  // with their margins
      }
    }
    return progressed;
  }

  bool judge(int32_t index, const StoredI32* children) {
    const TreeRecord& record = tables_.records()[index];
    if (record.isLeaf()) {
      sound_[index] = true;
    } else if (record.childCount >= 2 && isJudged(children[0]) && isJudged(children[1])) {
      sound_[index] =
          sound_[children[0]] && sound_[children[1]] && tables_.canEvaluate(index, windowBytes_);
    } else {
      return false;
    }
    judged_[index] = true;
    return true;
  }

  bool isJudged(int32_t index) const { return isWithin(index, 0, usable_ - 1) && judged_[index]; }

  const TreeTables& tables_;
  int32_t usable_;
  uint64_t windowBytes_;
  std::bitset<kMaxRecords> judged_;
  std::bitset<kMaxRecords> sound_;
};

// What a record without the mirror flag owns.
struct AgeData {
  WalkedClassifier classifier;
  const AgeLabel* labels;

  const PixDifTreeModel& tree() const { return classifier.stored->tree; }
};

std::optional<AgeData> walkData(BlobCursor& cursor) {
  const std::optional<WalkedClassifier> classifier = walkClassifier(cursor, kTreeFormat);
  const AgeLabel* labels =
      classifier ? cursor.take<AgeLabel>(classifier->stored->tree.recordCount) : nullptr;
  if (labels == nullptr) {
    return std::nullopt;
  }
  cursor.alignTo(kDataAlignment);
  return AgeData{*classifier, labels};
}

bool isSound(const AgeRecord& record, const AgeData& treeOwner, const AgeData& labelOwner) {
  const PixDifTreeModel& tree = treeOwner.tree();
  const uint64_t bytes = windowBytes(tree.windowWidth, tree.windowHeight, tree.featurePlanes != 0);
  return FaceImageFormat{tree.windowWidth, tree.windowHeight, record.alignType}.isUsable() &&
         DescentCheck(treeOwner.classifier.tables, labelOwner.tree().recordCount, bytes).isSound();
}

template <typename T>
uint32_t storedIndex(const Link<T>& field) {
  return static_cast<uint32_t>(std::bit_cast<uint64_t>(field));
}

// Before anything is linked, finds the data that `field` of a mirrored record stands for by walking
// up to it again from `firstData`. Empty unless each step names an earlier record.
template <typename T>
std::optional<AgeData> findSharedData(std::span<const AgeRecord> records, uint32_t index,
                                      Link<T> AgeRecord::*field, BlobCursor firstData) {
  while (records[index].mirror != 0) {
    const uint32_t named = storedIndex(records[index].*field);
    if (named >= index) {
      return std::nullopt;
    }
    index = named;
  }
  for (const AgeRecord& earlier : records.first(index)) {
    if (earlier.mirror == 0) {
      walkData(firstData);
    }
  }
  return walkData(firstData);
}

bool isSoundMirror(std::span<const AgeRecord> records, uint32_t index,
                   const BlobCursor& firstData) {
  const auto treeOwner = findSharedData(records, index, &AgeRecord::classifier, firstData);
  const auto labelOwner = findSharedData(records, index, &AgeRecord::labels, firstData);
  return treeOwner && labelOwner && isSound(records[index], *treeOwner, *labelOwner);
}

bool walkOwnData(BlobCursor& cursor, AgeRecord& record) {
  const std::optional<AgeData> data = walkData(cursor);
  if (!data || (cursor.checking() && !isSound(record, *data, *data))) {
    return false;
  }
  cursor.link(record.classifier, data->classifier.stored);
  cursor.link(record.labels, data->labels);
  return true;
}

bool walkAgeModel(BlobCursor& cursor) {
  AgeModel* model = cursor.take<AgeModel>();
  AgeRecord* firstRecord = model ? cursor.take<AgeRecord>(model->rangeCount) : nullptr;
  if (firstRecord == nullptr) {
    return false;
  }
  cursor.link(model->ranges, firstRecord);
  const std::span records(firstRecord, model->rangeCount);
  const BlobCursor firstData = cursor;
  for (uint32_t index = 0; index < records.size(); ++index) {
    AgeRecord& record = records[index];
    if (record.mirror == 0) {
      if (!walkOwnData(cursor, record)) {
        return false;
      }
    } else if (cursor.linking()) {
      record.classifier = records[storedIndex(record.classifier)].classifier;
      record.labels = records[storedIndex(record.labels)].labels;
    } else if (!isSoundMirror(records, index, firstData)) {
      return false;
    }
  }
  return true;
}

constexpr ModelFormat kFormats[] = {{"AGET", "PD33", walkAgeModel}};

}  // namespace

int32_t prepareAgeModel(const void* blob, const AgeModel** out) {
  return prepareModel(blob, kFormats, out);
}

}  // namespace qev::face
