// Identification by pooled sums of rectangles. The feature's blocks are each centred on their mean,
// and each votes if it points the same way in both features.
#pragma once

#include <cstddef>
#include <cstdint>

#include "identification/feature_extractor.h"
#include "identification/summed_area_table.h"

namespace qev::face {

// One byte of the feature: a rectangle, and up to two more that share a weight.
struct RectFeatureElement {
  static constexpr int32_t kMaxExtras = 2;

  uint8_t flags;
  int8_t extraWeight;
  StoredU16 divisor;
  uint8_t x;
  uint8_t y;
  uint8_t width;
  uint8_t height;
  uint8_t extraX[kMaxExtras];
  uint8_t extraY[kMaxExtras];
  uint8_t extraWidth[kMaxExtras];
  uint8_t extraHeight[kMaxExtras];

  int32_t extraCount() const { return flags & 0x0f; }
  bool isTurned() const { return (flags & 0xf0) != 0; }
  PixelRect base() const { return {x, y, width, height}; }
  PixelRect extra(int32_t i) const { return {extraX[i], extraY[i], extraWidth[i], extraHeight[i]}; }
};
static_assert(sizeof(RectFeatureElement) == 16);

struct RF03Payload {
  FeatureHeader header;
  StoredI32 blockCount;
  uint8_t reserved0;
  uint8_t poolRadiusX;  // each element is summed over every shift of up to this many pixels
  uint8_t poolRadiusY;
  uint8_t blockLength;
  Link<RectFeatureElement> elements;
  StoredF32 scoreScale;
  uint8_t reserved1[4];
  Link<StoredF32> weights;     // of each block's vote
  Link<StoredF32> thresholds;  // that each block's cosine must exceed
  StoredF32 bias;
  uint8_t reserved2[4];
};
static_assert(sizeof(RF03Payload) == 80 && offsetof(RF03Payload, weights) == 56);

// Returns 0 or FACE_ERROR_INVALID_MODEL.
int32_t prepareFeatureModelRF03(const void* blob, const RF03Payload** out);

class FeatureExtractorRF03 final : public FeatureExtractor {
 public:
  static uint64_t workSizeFor(int32_t width, int32_t height, const RF03Payload& model);

  void setModel(const RF03Payload& model);
  uint64_t getWorkSize(int32_t width, int32_t height) const override;
  int32_t featureLength() const override;

  // Not yet multiplied by `scoreScale`.
  float compare(const int8_t* a, const int8_t* b) const override;

 private:
  EngineResult computeFeature(PreparedFace& face, int8_t* feature) override;

  const RF03Payload* model_ = nullptr;
};

}  // namespace qev::face
