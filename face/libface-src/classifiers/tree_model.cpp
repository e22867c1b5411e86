#include "classifiers/tree_model.h"

#include <bit>

#include "image/feature_image.h"

namespace qev::face {
namespace {

int64_t elementBytes(const PixDifClassifier& node) {
  return int64_t{node.count} * node.type().elementSize;
}

int64_t storedElementBytes(const PixDifClassifier& node) {
  return node.type().flipped ? 0 : elementBytes(node);
}

const uint8_t* storedElements(const PixDifClassifier& node) {
  return reinterpret_cast<const uint8_t*>(&node + 1);
}

// The earlier node that a flipped node, not yet linked, shares its elements with.
std::optional<int32_t> partnerOf(const PixDifClassifier& node, int32_t index) {
  const auto distance = std::bit_cast<int64_t>(node.elements);
  if (!isWithin(distance, -index, -1)) {
    return std::nullopt;
  }
  return index + static_cast<int32_t>(distance);
}

bool walkChildArrays(BlobCursor& cursor, std::span<TreeRecord> records) {
  for (TreeRecord& record : records) {
    const auto size = static_cast<int64_t>(record.childArraySize());
    const StoredI32* children = cursor.take<StoredI32>(size);
    const StoredI32* margins = cursor.take<StoredI32>(size);
    if (margins == nullptr) {
      return false;
    }
    cursor.link(record.children, size > 0 ? children : nullptr);
    cursor.link(record.margins, size > 0 ? margins : nullptr);
  }
  return true;
}

// Null for a flipped node without a partner, which a model may hold where no search reaches it.
const uint8_t* elementsToLink(const PixDifClassifier& node, int32_t index,
                              std::span<const Link<PixDifClassifier>> linkedNodes) {
  if (!node.type().flipped) {
    return storedElements(node);
  }
  const std::optional<int32_t> partner = partnerOf(node, index);
  return partner ? linkedNodes[*partner]->elements.get() : nullptr;
}

bool walkNodes(BlobCursor& cursor, std::span<Link<PixDifClassifier>> table, NodeCodeSet codes) {
  for (int32_t index = 0; index < std::ssize(table); ++index) {
    PixDifClassifier* node = cursor.take<PixDifClassifier>();
    if (node == nullptr || !codes.contains(node->typeCode) ||
        cursor.take<uint8_t>(storedElementBytes(*node)) == nullptr) {
      return false;
    }
    if (cursor.linking()) {
      node->elements = elementsToLink(*node, index, table);
      table[index] = node;
    }
  }
  return true;
}

}  // namespace

uint64_t windowBytes(int32_t width, int32_t height, bool featurePlanes) {
  if (width <= 0 || height <= 0) {
    return 0;
  }
  return static_cast<uint64_t>(width) * height * bytesPerPixel(featurePlanes);
}

std::optional<TreeTables> TreeTables::walk(BlobCursor& cursor, PixDifTreeModel& model,
                                           const TreeFormat& format) {
  const int32_t count = model.recordCount;
  TreeRecord* firstRecord = cursor.take<TreeRecord>(count);
  if (firstRecord == nullptr) {
    return std::nullopt;
  }
  const std::span records(firstRecord, count);
  cursor.link(model.records, firstRecord);
  if (format.hasChildArrays && !walkChildArrays(cursor, records)) {
    return std::nullopt;
  }
  auto* nodeTable = cursor.take<Link<PixDifClassifier>>(count);
  if (nodeTable == nullptr || !walkNodes(cursor, std::span(nodeTable, count), format.codes)) {
    return std::nullopt;
  }
  cursor.link(model.nodes, nodeTable);

  TreeTables tables;
  tables.records_ = records;
  tables.childArrays_ = reinterpret_cast<const StoredI32*>(firstRecord + count);
  tables.firstNode_ = reinterpret_cast<const PixDifClassifier*>(nodeTable + count);
  return tables;
}

std::span<const StoredI32> TreeTables::children(int32_t index) const {
  const StoredI32* array = childArrays_;
  for (const TreeRecord& earlier : records_.first(index)) {
    array += 2 * earlier.childArraySize();  // its children and its margins
  }
  return {array, records_[index].childArraySize()};
}

bool TreeTables::canEvaluate(int32_t index, uint64_t windowBytes) const {
  const PixDifClassifier& reader = node(index);
  const PixDifClassifier* owner = &reader;
  while (owner->type().flipped) {
    const std::optional<int32_t> partner = partnerOf(*owner, index);
    if (!partner) {
      return false;
    }
    index = *partner;
    owner = &node(index);
  }
  return elementBytes(reader) <= elementBytes(*owner) &&
         reader.type().samplesWithin(storedElements(*owner), reader.count, windowBytes);
}

const PixDifClassifier& TreeTables::node(int32_t index) const {
  const PixDifClassifier* node = firstNode_;
  for (; index > 0; --index) {
    node = reinterpret_cast<const PixDifClassifier*>(storedElements(*node) +
                                                     storedElementBytes(*node));
  }
  return *node;
}

}  // namespace qev::face
