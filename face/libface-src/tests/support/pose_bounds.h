#pragma once

namespace qev::face::test {

// As every kind of model stores them.
struct PoseBounds {
  float yawMin = -1;
  float yawMax = 1;
  float pitchMin = -1;
  float pitchMax = 1;
};

}  // namespace qev::face::test
