#include "identification/svm3_model.h"

#include <algorithm>
#include <numeric>
#include <optional>

#include "frame/model_blob.h"
#include "qev/face/identification.h"

namespace qev::face {
namespace {

constexpr int32_t kRecordAlignment = 8;

// Takes the values of a list whose header was taken already.
template <typename T>
std::optional<std::span<const T>> walkValues(BlobCursor& cursor, StoredList<T>* list) {
  const T* values = list != nullptr ? cursor.take<T>(list->count) : nullptr;
  if (values == nullptr) {
    return std::nullopt;
  }
  cursor.link(list->first, values);
  return std::span(values, list->count);
}

// Takes a header, and the values that follow it at once.
template <typename T>
std::optional<std::span<const T>> walkList(BlobCursor& cursor, Link<StoredList<T>>& field) {
  auto* list = cursor.take<StoredList<T>>();
  cursor.link(field, list);
  return walkValues(cursor, list);
}

bool walkSubModels(BlobCursor& cursor, std::span<Link<PDM4Payload>> table) {
  const PDM4Payload* first = nullptr;
  for (Link<PDM4Payload>& slot : table) {
    const PDM4Payload* subModel = PDM4Payload::walk(cursor);
    first = first != nullptr ? first : subModel;
    if (subModel == nullptr || subModel->header.outWidth != first->header.outWidth ||
        subModel->header.outHeight != first->header.outHeight) {
      return false;
    }
    cursor.link(slot, subModel);
  }
  return first != nullptr && first->header.format().isUsable();
}

bool selectsWithin(std::span<const StoredU16> indices, const PDM4Payload& subModel) {
  return std::ranges::all_of(indices,
                             [&](int32_t index) { return index < subModel.header.featureLength; });
}

// Returns how many bytes they select in all. The check walks the sub-models again alongside.
std::optional<int64_t> walkSelections(BlobCursor& cursor, SVM3Payload& model,
                                      BlobCursor subModels) {
  auto* selections = cursor.take<StoredList<StoredU16>>(model.subModelCount);
  if (selections == nullptr) {
    return std::nullopt;
  }
  cursor.link(model.selections, selections);
  int64_t selected = 0;
  for (StoredList<StoredU16>& selection : std::span(selections, model.subModelCount)) {
    const auto indices = walkValues(cursor, &selection);
    if (!indices ||
        (cursor.checking() && !selectsWithin(*indices, *PDM4Payload::walk(subModels)))) {
      return std::nullopt;
    }
    selected += std::ssize(*indices);
    cursor.alignTo(kRecordAlignment);
  }
  return selected;
}

const ScoringRecord* walkScoringRecord(BlobCursor& cursor) {
  ScoringRecord* svm = cursor.take<ScoringRecord>();
  if (svm == nullptr) {
    return nullptr;
  }
  const int64_t groupCount = svm->groupCount;
  const StoredF32* lowerBounds = cursor.take<StoredF32>(groupCount);
  const StoredF32* upperBounds = cursor.take<StoredF32>(groupCount);
  const StoredF32* weights = cursor.take<StoredF32>(groupCount + (svm->biasInput != 0 ? 1 : 0));
  if (weights == nullptr) {
    return nullptr;
  }
  cursor.link(svm->lowerBounds, lowerBounds);
  cursor.link(svm->upperBounds, upperBounds);
  cursor.link(svm->weights, weights);
  return svm;
}

// The tables that only a comparison reads.
bool walkScoring(BlobCursor& cursor, SVM3Payload& model) {
  const auto groups = walkList(cursor, model.groups);
  cursor.alignTo(kRecordAlignment);
  const ScoringRecord* svm = walkScoringRecord(cursor);
  cursor.alignTo(kRecordAlignment);
  const ScoreCurve* curve = ScoreCurve::walk(cursor);
  if (!groups || svm == nullptr || curve == nullptr) {
    return false;
  }
  cursor.link(model.svm, svm);
  cursor.link(model.curve, curve);
  return std::ssize(*groups) <= svm->groupCount &&
         std::accumulate(groups->begin(), groups->end(), int64_t{0}) <= model.featureLength;
}

bool walkSVM3(BlobCursor& cursor) {
  SVM3Payload* model = cursor.take<SVM3Payload>();
  auto* table = model ? cursor.take<Link<PDM4Payload>>(model->subModelCount) : nullptr;
  if (table == nullptr) {
    return false;
  }
  cursor.link(model->subModels, table);
  const BlobCursor firstSubModel = cursor;
  if (!walkSubModels(cursor, std::span(table, model->subModelCount))) {
    return false;
  }
  const auto attributeIds = walkList(cursor, model->attributeIds);
  const std::optional<int64_t> selected = walkSelections(cursor, *model, firstSubModel);
  return attributeIds && selected && walkScoring(cursor, *model) &&
         isWithin<int64_t>(model->featureLength, *selected + std::ssize(*attributeIds),
                           kFeatureStrideSVM3);
}

constexpr ModelFormat kFormats[] = {{"FEAT", "SVM3", walkSVM3}};

}  // namespace

int32_t prepareFeatureModelSVM3(const void* blob, const SVM3Payload** out) {
  return prepareModel(blob, kFormats, out);
}

}  // namespace qev::face
