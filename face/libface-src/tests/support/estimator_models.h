// "ATTR" and "AGET" models.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/blob_writer.h"
#include "support/classifier_specs.h"

namespace qev::face::test {

struct AttributeSpec {
  int32_t id = 17;
  int32_t faceWidth = 32;
  int32_t faceHeight = 32;
  int32_t alignType = 1;
  PoseBounds poses = {};
  bool mirror = false;
  TreeSpec tree = {.records = {{}}};
  CurveSpec curve = {};
};

struct AttributeModelSpec {
  std::string variant = "----";
  std::vector<AttributeSpec> records = {};

  Blob toBlob() const;
};

// On a scale of 0 to 100: the width of a drawn mouth as the smile, and the height of each eye as
// how open it is. The usual face has about 50 for each.
AttributeModelSpec drawnFaceAttributes();

struct AgeSpec {
  struct Mirror {
    int64_t treeOf = 0;
    int64_t labelsOf = 0;
  };

  int32_t alignType = 1;
  PoseBounds poses = {};
  std::optional<Mirror> mirror = {};
  TreeSpec tree = {};
  std::vector<std::array<uint8_t, 2>> labels = {};  // lower, upper
};

struct AgeModelSpec {
  std::vector<AgeSpec> records = {};

  Blob toBlob() const;
};

// A drawn face is 20 to 30 years old, 5 to 9 with a narrow mouth and 50 to 70 with a wide one.
AgeModelSpec drawnFaceAges();

}  // namespace qev::face::test
