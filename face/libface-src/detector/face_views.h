#pragma once

#include <cstdint>

#include "frame/pose_angles.h"

namespace qev::face {

// The detector tells 15 head poses apart in each of 9 in-plane rotations.
inline constexpr int32_t kViewCount = 135;

// The pose of a view, labelled from 1, as a FaceRecord states it.
PoseAngles anglesOfView(int32_t label);

}  // namespace qev::face
