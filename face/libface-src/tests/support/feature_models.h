// "FEAT" models of the three formats. Random ones tell drawn faces apart well enough.
#pragma once

#include <vector>

#include "support/blob_writer.h"
#include "support/classifier_specs.h"

namespace qev::face::test {

struct FeatureHeaderSpec {
  int32_t featureLength = 0;
  int32_t outWidth = 32;
  int32_t outHeight = 32;
  int32_t alignType = 1;
  PoseBounds poses = {};
};

struct RectSpec {
  uint8_t x = 0;
  uint8_t y = 0;
  uint8_t width = 0;
  uint8_t height = 0;
};

struct RectElementSpec {
  bool turned = false;
  RectSpec base = {};
  std::vector<RectSpec> extras = {};
  int8_t extraWeight = -1;
  uint16_t divisor = 1;
};

struct RF03Spec {
  FeatureHeaderSpec header = {};
  uint8_t poolRadiusX = 0;
  uint8_t poolRadiusY = 0;
  uint8_t blockLength = 0;
  float scoreScale = 1;
  float bias = 0;
  std::vector<RectElementSpec> elements = {};
  std::vector<float> weights = {};  // one for each block
  std::vector<float> thresholds = {};

  Blob toBlob() const;
};

struct PDM4Spec {
  FeatureHeaderSpec header = {};
  bool mirrorNegativeYaw = false;
  SequenceSpec sequence = {};
  CurveSpec curve = {};

  Blob toBlob() const;
};

struct SVM3Spec {
  int32_t featureLength = 0;
  std::vector<PDM4Spec> subModels = {};
  std::vector<std::vector<uint16_t>> selections = {};
  std::vector<int32_t> attributeIds = {};
  std::vector<uint8_t> groups = {};
  int32_t biasInput = 0;
  float rangeMin = 0;
  float rangeMax = 1;
  std::vector<float> lowerBounds = {};
  std::vector<float> upperBounds = {};
  std::vector<float> weights = {};
  CurveSpec curve = {};

  Blob toBlob() const;
};

// The first argument gives the face image; the length is the model's own.
RF03Spec randomRF03(FeatureHeaderSpec header = {}, int32_t blockCount = 16);
PDM4Spec randomPDM4(FeatureHeaderSpec header = {}, bool featurePlanes = true, uint32_t seed = 1);

// Sub-models with, without and again with feature planes, and the attribute "RSmile".
SVM3Spec randomSVM3(FeatureHeaderSpec header = {});

}  // namespace qev::face::test
