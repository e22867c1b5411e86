// A "SHPM" model whose points lie on the ellipses of a drawn face.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/blob_writer.h"
#include "support/drawing.h"

namespace qev::face::test {

struct TrackerSpec {
  static constexpr size_t kIdCount = 67;
  using IdTable = std::array<uint8_t, kIdCount>;

  // The file holds as many values as the size asks for, whatever `values` has.
  struct Matrix {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<float> values = {};
  };

  struct Level {
    Matrix mean;
    Matrix modes;
    Matrix modeVariances;
    Matrix profiles;
    Matrix crossProfiles;
    int32_t profilePoints = 0;
    int32_t profileLength = 5;
    IdTable innerOffset = {};
    IdTable searchLength = {};
    IdTable normalize = {};
    IdTable crossSearch = {};
  };

  struct Landmark {
    int32_t id;
    Position position;  // in units of the reference frame, from its centre
    int32_t previous;
    int32_t next;
  };

  std::vector<Landmark> landmarks;
  std::array<int32_t, kIdCount> pointOfId = {};
  std::vector<Level> levels;

  Blob toBlob() const;
};

// 41 points: the jaw (ids 0 to 12), the eyes (13 to 28), the mouth (58 to 65) and the nose. Its
// first `liveModes` modes move the mouth down and the nose sideways; the rest of the 15 are zero.
TrackerSpec drawnFaceTracker(int32_t liveModes = 2);

}  // namespace qev::face::test
