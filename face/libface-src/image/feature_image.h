#pragma once

#include <cstdint>

#include "image/plane.h"

namespace qev::face {

inline constexpr int32_t kFeaturePlaneCount = 4;

constexpr int32_t bytesPerPixel(bool featurePlanes) {
  return featurePlanes ? kFeaturePlaneCount : 1;
}

// Gives each pixel four bytes: the means of the 1 x 1, 2 x 2, 4 x 4 and 8 x 8 blocks whose top-left
// pixel it is, so that a classifier compares blocks as cheaply as pixels. A byte whose block does
// not fit in `src` is never written.
//
// Only the blocks that reach into the last `refreshColumns` columns are built; the rest of `dst`
// must hold the image already. Pass the width for a full build.
void buildFeatureImage(const ConstPlane& src, uint8_t* dst, int32_t dstStride,
                       int32_t refreshColumns);

}  // namespace qev::face
