// "FACE" models.
#pragma once

#include "support/blob_writer.h"
#include "support/classifier_specs.h"

namespace qev::face::test {

struct DetectorSpec {
  TreeSpec tree = {};
  CurveSpec curve = {};

  Blob toBlob() const;
};

// Finds upright drawn faces of 24 pixels and more, and reports their frames with scores of 0.5 to
// 1. Trained on first use.
const DetectorSpec& trainedDetector();

// A root with one normal and one flipped child for every mirrored code, and one child for every
// plain code, of random tests on an 8 x 8 window.
DetectorSpec detectorOfAllCodes(bool featurePlanes);

}  // namespace qev::face::test
