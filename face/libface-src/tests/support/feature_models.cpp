/*
 * Serialises descriptions of three kinds of "FEAT" model into blobs, and makes up random
 * descriptions to serialise. The order of the writer calls is the layout of the blob, so moving a
 * call changes the format. PDM4 models also serve as the sub-models of SVM3 ones, which is why
 * both go through writeSubModel. The random makers draw from a fixed or given seed, so equal
 * arguments give equal models.
 */
#include "support/feature_models.h"

#include <array>

#include "support/random.h"

namespace qev::face::test {
namespace {

void writeHeader(BlobWriter& out, const FeatureHeaderSpec& header) {
  out.i32(header.featureLength).i32(header.outWidth).i32(header.outHeight).i32(header.alignType);
  out.bounds(header.poses);
}

void writeElement(BlobWriter& out, const RectElementSpec& element) {
  constexpr RectSpec kJunk = {250, 250, 250, 250};
  // The low bits count the extra rectangles and 0x20 marks a turned element, so a turned one with
  // two extras starts with 0x22. An element may have at most two extras, as the resize below keeps
  // no more while the count would still include them.
  out.u8((element.turned ? 0x20 : 0) | element.extras.size()).u8(element.extraWeight);
  out.u16(element.divisor).all(std::array{element.base});
  std::vector<RectSpec> extras = element.extras;
  extras.resize(2, kJunk);
  // The base is stored as one rectangle, but the extras field by field: both x, both y, both
  // widths, then both heights.
  for (const auto field : {&RectSpec::x, &RectSpec::y, &RectSpec::width, &RectSpec::height}) {
    out.u8(extras[0].*field).u8(extras[1].*field);
  }
}

void writeSubModel(BlobWriter& out, const PDM4Spec& model) {
  writeHeader(out, model.header);
  out.i32(model.mirrorNegativeYaw).unread(4);
  writeSequenceHeader(out, model.sequence);
  out.pointerField();
  writeSequenceTables(out, model.sequence);
}

BlobWriter& writeListHeader(BlobWriter& out, const auto& values) {
  return out.i32(countOf(values)).unread(4).pointerField();
}

// Anywhere that pooling allows, right up to the edges.
RectSpec randomRect(Random& random, const RF03Spec& model, bool turned, int width, int height) {
  // A turned rectangle needs its height as room to the left, and width plus height below. With
  // radii 1 and 2 and a 32 x 32 image, a turned 4 x 3 one gets x from 4 to 26 and y from 2 to 23.
  const int left = model.poolRadiusX + (turned ? height : 0);
  const int right = model.header.outWidth - model.poolRadiusX - width - (turned ? 1 : 0);
  const int bottom = model.header.outHeight - model.poolRadiusY - height - (turned ? width : 0);
  // Braces evaluate their items from left to right, so x is drawn before y with every compiler.
  return {static_cast<uint8_t>(random.between(left, right)),
          static_cast<uint8_t>(random.between(model.poolRadiusY, bottom)),
          static_cast<uint8_t>(width), static_cast<uint8_t>(height)};
}

RectElementSpec randomElement(Random& random, const RF03Spec& model) {
  const bool turned = random.between(0, 1) == 1;
  const int width = random.between(1, 4);
  const int height = random.between(1, 4);
  RectElementSpec element = {turned, randomRect(random, model, turned, width, height)};
  for (int32_t extras = random.between(0, 2); extras > 0; --extras) {
    element.extras.push_back(randomRect(random, model, turned, width, height));
  }
  // The divisor grows with the number of pooling shifts and the area. Radii 1 and 2 give 3 * 5 =
  // 15 shifts, so an upright 3 x 4 element gets 15 * 12 * 2 = 360. The largest here is 15 * 16 * 4
  // = 960, well within 16 bits.
  const int shifts = (2 * model.poolRadiusX + 1) * (2 * model.poolRadiusY + 1);
  element.divisor = static_cast<uint16_t>(shifts * width * height * (turned ? 4 : 2));
  return element;
}

}  // namespace

Blob RF03Spec::toBlob() const {
  BlobWriter out("FEAT", "RF03");
  writeHeader(out, header);
  // Only the weights are counted here. The thresholds must match them in number, and the elements
  // must match header.featureLength.
  out.i32(countOf(weights)).unread(1).u8(poolRadiusX).u8(poolRadiusY).u8(blockLength);
  out.pointerField().f32(scoreScale).unread(4).pointerField(2).f32(bias).unread(4);
  for (const RectElementSpec& element : elements) {
    writeElement(out, element);
  }
  return out.all(weights).all(thresholds).finish();
}

Blob PDM4Spec::toBlob() const {
  BlobWriter out("FEAT", "PDM4");
  writeSubModel(out, *this);
  writeCurve(out, curve);
  return out.finish();
}

Blob SVM3Spec::toBlob() const {
  BlobWriter out("FEAT", "SVM3");
  out.i32(featureLength).i32(countOf(subModels)).pointerField(6 + subModels.size());
  for (const PDM4Spec& subModel : subModels) {
    writeSubModel(out, subModel);
  }
  writeListHeader(out, attributeIds).all(attributeIds);
  // No count of selections is written, so there must be one for each sub-model. Their headers come
  // first, and the index lists follow in the same order.
  for (const std::vector<uint16_t>& selection : selections) {
    writeListHeader(out, selection);
  }
  for (const std::vector<uint16_t>& selection : selections) {
    out.all(selection).alignTo(8);
  }
  writeListHeader(out, groups).all(groups).alignTo(8);
  // This count also stands for the upper bounds, which must be as many.
  out.i32(countOf(lowerBounds)).i32(biasInput).f32(rangeMin).f32(rangeMax).pointerField(3);
  out.all(lowerBounds).all(upperBounds).all(weights).alignTo(8);
  writeCurve(out, curve);
  return out.finish();
}

RF03Spec randomRF03(FeatureHeaderSpec header, int32_t blockCount) {
  constexpr uint8_t kBlockLength = 8;
  header.featureLength = blockCount * kBlockLength;
  Random random(1);
  RF03Spec model = {.header = header,
                    .poolRadiusX = 1,
                    .poolRadiusY = 2,
                    .blockLength = kBlockLength,
                    .weights = std::vector<float>(blockCount, 1),
                    .thresholds = std::vector<float>(blockCount, 0.995f)};
  for (int32_t i = 0; i < header.featureLength; ++i) {
    // Needs the radii and image size already set in the model.
    model.elements.push_back(randomElement(random, model));
  }
  return model;
}

PDM4Spec randomPDM4(FeatureHeaderSpec header, bool featurePlanes, uint32_t seed) {
  const int32_t windowBytes = header.outWidth * header.outHeight * (featurePlanes ? 4 : 1);
  Random random(seed);
  // The sum of the 24 and 11 given to the two nodes below.
  header.featureLength = 35;
  return {.header = header,
          .sequence = {.scoreDivisor = 8192,
                       .distanceReference = 500,
                       .featurePlanes = featurePlanes,
                       .nodes = {randomMultiOutputNode(random, 1, 200, 24, windowBytes),
                                 randomMultiOutputNode(random, 2, 50, 11, windowBytes)}}};
}

SVM3Spec randomSVM3(FeatureHeaderSpec header) {
  // The selections pick 7, 7 and 9 values, while the groups add up to 7 + 7 + 10 = 24, the feature
  // length. Index 34 is the last of a sub-model's 35 features.
  return {.featureLength = 24,
          .subModels = {randomPDM4(header, true, 1), randomPDM4(header, false, 2),
                        randomPDM4(header, true, 3)},
          .selections = {{34, 0, 2, 4, 6, 8, 10},
                         {1, 3, 5, 7, 9, 11, 13},
                         {0, 1, 2, 3, 4, 5, 6, 7, 30}},
          .attributeIds = {17},
          .groups = {7, 7, 10},
          .biasInput = 2,
          .lowerBounds = {0, 0, 0},
          .upperBounds = {100, 100, 100},
          .weights = {-1, -1, -1, 1}};
}

}  // namespace qev::face::test
