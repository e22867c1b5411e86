// The payload of a "FEAT" model of format "SVM3". Its feature is the selected bytes of each
// sub-model's, and at its end one byte for each attribute.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "frame/score_curve.h"
#include "identification/feature_extractor_pdm4.h"

namespace qev::face {

template <typename T>
struct StoredList {
  StoredI32 count;
  uint8_t reserved[4];
  Link<T> first;

  std::span<const T> values() const { return tableOf(first, count); }
};
static_assert(sizeof(StoredList<uint8_t>) == 16);

// A linear machine whose inputs are the distances of two features within each group of bytes.
struct ScoringRecord {
  StoredI32 groupCount;
  StoredI32 biasInput;  // not 0: one more input, with this value
  StoredF32 rangeMin;   // what a distance at its lower bound becomes
  StoredF32 rangeMax;   // and one at its upper bound
  Link<StoredF32> lowerBounds;
  Link<StoredF32> upperBounds;
  Link<StoredF32> weights;
};
static_assert(sizeof(ScoringRecord) == 40);

struct SVM3Payload {
  StoredI32 featureLength;
  StoredI32 subModelCount;
  Link<Link<PDM4Payload>> subModels;  // the first says how the face is aligned, for all
  Link<StoredList<Unaligned<uint32_t>>> attributeIds;
  Link<StoredList<StoredU16>> selections;  // for each sub-model: indices into its feature
  Link<StoredList<uint8_t>> groups;        // the length of each
  Link<ScoringRecord> svm;
  Link<ScoreCurve> curve;

  std::span<const Link<PDM4Payload>> subModelTable() const {
    return tableOf(subModels, subModelCount);
  }
};
static_assert(sizeof(SVM3Payload) == 56 && offsetof(SVM3Payload, curve) == 48);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareFeatureModelSVM3(const void* blob, const SVM3Payload** out);

}  // namespace qev::face
