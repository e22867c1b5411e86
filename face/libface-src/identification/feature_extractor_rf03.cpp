/*
 * Makes a feature from sums over upright and turned rectangles of the normalised face, read from
 * two summed-area tables. A model is a run of blocks, each with the same number of elements, one
 * weight and one threshold. Extraction writes a byte for each element and centres each block on
 * its mean; comparison takes the cosine of matching blocks and adds up the weights of those above
 * their threshold. Rectangles are tested when a model is checked, so extraction does not test them
 * again.
 */
#include "identification/feature_extractor_rf03.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <span>

#include "frame/model_blob.h"
#include "qev/face/identification.h"

namespace qev::face {
namespace {

constexpr int32_t kLeastImageSide = 2;
constexpr float kLargestValue = 127;

PixelRect shifted(const PixelRect& rect, int32_t across, int32_t down) {
  return {rect.x + across, rect.y + down, rect.width, rect.height};
}

bool isSound(const RectFeatureElement& element, const RF03Payload& model) {
  // The turned rectangles have a table of their own with its own bounds, so the test must match
  // the table that will be read.
  const auto fits = element.isTurned() ? RotatedTable::fits : UprightTable::fits;
  const auto fitsWhenPooled = [&](const PixelRect& rect) {
    // These two shifts reach furthest up and left and furthest down and right, so those between
    // them need no test. Radii of 1 and 2 give (-1, -2) and (1, 2).
    return std::ranges::all_of(std::array{-1, 1}, [&](int32_t side) {
      return fits(shifted(rect, side * model.poolRadiusX, side * model.poolRadiusY),
                  model.header.outWidth, model.header.outHeight);
    });
  };
  // Comes before the loop, which would otherwise read extras beyond those that an element can
  // hold.
  if (element.extraCount() > RectFeatureElement::kMaxExtras) {
    return false;
  }
  for (int32_t i = 0; i < element.extraCount(); ++i) {
    if (!fitsWhenPooled(element.extra(i))) {
      return false;
    }
  }
  return fitsWhenPooled(element.base());
}

bool isSound(const RF03Payload& model, std::span<const RectFeatureElement> elements) {
  const FaceImageFormat format = model.header.format();
  return format.isUsable() && std::min(format.width, format.height) >= kLeastImageSide &&
         isWithin<int64_t>(model.header.featureLength, std::ssize(elements), kFeatureStrideRF03) &&
         std::ranges::all_of(elements,
                             [&](const auto& element) { return isSound(element, model); });
}

bool walkRF03(BlobCursor& cursor) {
  RF03Payload* model = cursor.take<RF03Payload>();
  if (model == nullptr) {
    return false;
  }
  // A negative count becomes 0, which matches the loops below that then do not run. The 64-bit
  // type keeps the product with the block length from overflowing.
  const int64_t blockCount = std::max<int32_t>(model->blockCount, 0);
  const int64_t elementCount = blockCount * model->blockLength;
  const auto* elements = cursor.take<RectFeatureElement>(elementCount);
  const StoredF32* weights = cursor.take<StoredF32>(blockCount);
  const StoredF32* thresholds = cursor.take<StoredF32>(blockCount);
  // Testing the last table alone relies on a failed take making those after it fail too.
  if (thresholds == nullptr) {
    return false;
  }
  cursor.link(model->elements, elements);
  cursor.link(model->weights, weights);
  cursor.link(model->thresholds, thresholds);
  // The test visits each element and its extras, so it is left out when the cursor is not
  // checking.
  return !cursor.checking() || isSound(*model, std::span(elements, elementCount));
}

constexpr ModelFormat kFormats[] = {{"FEAT", "RF03", walkRF03}};

uint64_t tableSize(const FaceImageFormat& format) {
  return SummedAreaTable::kBytesPerPixel * format.pixels();
}

// Reads a wrapped sum as a negative number: 4294967286 gives -10. This keeps the sign of a product
// with a negative weight.
float asSigned(uint32_t sum) { return static_cast<float>(static_cast<int32_t>(sum)); }

// Adds up the element at every shift within the pooling radii, so radii of 1 and 1 give 9
// positions. The total is not averaged over them; the divisor is the only scale.
template <typename Table>
int8_t pooledValue(const Table& table, const RectFeatureElement& element,
                   const RF03Payload& model) {
  float total = 0;
  for (int32_t down = -model.poolRadiusY; down <= model.poolRadiusY; ++down) {
    for (int32_t across = -model.poolRadiusX; across <= model.poolRadiusX; ++across) {
      total += asSigned(table.sum(shifted(element.base(), across, down)));
      for (int32_t i = 0; i < element.extraCount(); ++i) {
        total += asSigned(table.sum(shifted(element.extra(i), across, down)) * element.extraWeight);
      }
    }
  }
  // Stored features rely on this rounding, which is not to the nearest below zero.
  const float value = total / static_cast<float>(element.divisor.get());
  // Larger values are held at 127 with their sign, so the result is never -128.
  if (std::abs(value) > kLargestValue) {
    return static_cast<int8_t>(std::copysign(kLargestValue, value));
  }
  // With the cut towards zero, 2.6 gives 3, but -2.6 gives -2 and -2.4 gives -1.
  return static_cast<int8_t>(truncateToInt(value + 0.5f));
}

// The differences wrap, which stored features rely on too.
void centreOnMean(std::span<int8_t> block) {
  const auto sum = std::accumulate(block.begin(), block.end(), int32_t{0});
  for (int8_t& value : block) {
    // The size is signed, so a negative sum divides correctly, cut towards zero: -7 over 4 gives
    // -1. As an example of the wrap, 127 less a mean of -10 is 137, stored as -119.
    value = static_cast<int8_t>(value - sum / std::ssize(block));
  }
}

// No sum of a block is too large to be exact as a float.
float dot(const int8_t* a, const int8_t* b, int32_t length) {
  return static_cast<float>(std::inner_product(a, a + length, b, int32_t{0}));
}

float cosineOf(const int8_t* a, const int8_t* b, int32_t length) {
  const float norms = dot(a, a, length) * dot(b, b, length);
  // A block of equal values is all 0 once centred, and its norm with it. The cosine then counts as
  // 0 instead of dividing by 0.
  return norms > 0 ? dot(a, b, length) / std::sqrt(norms) : 0;
}

}  // namespace

int32_t prepareFeatureModelRF03(const void* blob, const RF03Payload** out) {
  return prepareModel(blob, kFormats, out);
}

uint64_t FeatureExtractorRF03::workSizeFor(int32_t width, int32_t height,
                                           const RF03Payload& model) {
  const FaceImageFormat format = model.header.format();
  // One table for the upright and one for the turned sums; both are built for every face,
  // whichever kinds the elements use.
  return faceWorkSize(width, height, format) + 2 * tableSize(format);
}

void FeatureExtractorRF03::setModel(const RF03Payload& model) {
  model_ = &model;
  format_ = model.header.format();
}

uint64_t FeatureExtractorRF03::getWorkSize(int32_t width, int32_t height) const {
  return model_ != nullptr ? workSizeFor(width, height, *model_) : 0;
}

int32_t FeatureExtractorRF03::featureLength() const {
  return model_ != nullptr ? model_->header.featureLength.get() : 0;
}

EngineResult FeatureExtractorRF03::computeFeature(PreparedFace& face, int8_t* feature) {
  // Reports a model that is not set as well, so nothing may read model_ before it.
  if (const EngineResult result = checkPose(model_, face); result != EngineResult::kOk) {
    return result;
  }
  const ArenaBlock integralBlock(arena_, tableSize(format_));
  const ArenaBlock rotatedBlock(arena_, tableSize(format_));
  const UprightTable integral(integralBlock.data(), face.image());
  const RotatedTable rotatedIntegral(rotatedBlock.data(), face.image());

  // Runs on across the blocks without a reset, as the elements are stored block after block in the
  // order of the feature's bytes.
  const RectFeatureElement* element = model_->elements;
  const int32_t length = model_->blockLength;
  for (int32_t index = 0; index < model_->blockCount; ++index) {
    const std::span block(feature + index * length, length);
    for (int8_t& value : block) {
      value = element->isTurned() ? pooledValue(rotatedIntegral, *element, *model_)
                                  : pooledValue(integral, *element, *model_);
      ++element;
    }
    // Has to wait for the whole block, because the mean needs all its values. Bytes behind the
    // last block keep the 0 from extract().
    centreOnMean(block);
  }
  return EngineResult::kOk;
}

float FeatureExtractorRF03::compare(const int8_t* a, const int8_t* b) const {
  const int32_t length = model_->blockLength;
  float score = model_->bias;
  for (int32_t block = 0; block < model_->blockCount; ++block) {
    // A cosine equal to the threshold adds nothing. With a bias of -1 and weights of 0.5 and 0.8,
    // passing only the first block scores -0.5.
    if (cosineOf(a + block * length, b + block * length, length) > model_->thresholds[block]) {
      score += model_->weights[block];
    }
  }
  return score;
}

}  // namespace qev::face
