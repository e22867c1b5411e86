// The 3-D faces that frontal synthesis turns: a grid over the reference frame, with a depth in grid
// units for each cell, smaller values nearer the viewer.
//
// The built-in depths are synthetic, an ellipsoid with a ridge for the nose. A model that was
// trained with other depth maps scores differently with the two synthesising align types.
#pragma once

#include <cstdint>

namespace qev::face {

struct FrontalModel {
  int32_t width0;  // of the intermediate image, in which the face still has its pose
  int32_t height0;
  int32_t gridWidth;  // also of the synthesised face
  int32_t gridHeight;
  int64_t pointCount;  // the cells, row by row

  // For `synthesizeFrontal`, which samples an intermediate image of twice the grid's size.
  const float* pointX = nullptr;
  const float* pointY = nullptr;
  const float* pointDepth = nullptr;  // kNoFaceDepth or more: no face at this cell

  // For `synthesizeFrontal2`: depth = depthOffset + byte / depthScale.
  const uint8_t* depthMap = nullptr;  // kNoFaceByte: no face at this cell
  float depthScale = 0;
  float depthOffset = 0;

  static constexpr float kNoFaceDepth = 50;
  static constexpr uint8_t kNoFaceByte = 255;

  int32_t cellCount() const { return static_cast<int32_t>(pointCount); }
};

extern const FrontalModel kFrontalModel;   // 80 x 80, for `synthesizeFrontal`
extern const FrontalModel kFrontalModel2;  // 64 x 64, for `synthesizeFrontal2`

}  // namespace qev::face
