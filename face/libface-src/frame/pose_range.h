#pragma once

#include "frame/numeric.h"
#include "frame/pose_angles.h"
#include "frame/unaligned.h"

namespace qev::face {

// The head poses that a part of a model was trained for, as stored. Each kind of model has its own
// rule for the bounds.
struct PoseRange {
  StoredF32 yawMin;
  StoredF32 yawMax;
  StoredF32 pitchMin;
  StoredF32 pitchMax;

  bool holdsYaw(float yaw) const { return isWithin<float>(yaw, yawMin, yawMax); }

  // Bounds included.
  bool holds(const PoseAngles& pose) const {
    return holdsYaw(pose.yaw) && isWithin<float>(pose.pitch, pitchMin, pitchMax);
  }

  // Upper bounds excluded, so that ranges which meet share no pose.
  bool holdsHalfOpen(const PoseAngles& pose) const {
    return holds(pose) && pose.yaw < yawMax && pose.pitch < pitchMax;
  }

  // Bounds included, and NaN is not outside.
  bool excludes(const PoseAngles& pose) const {
    return pose.pitch > pitchMax || pose.pitch < pitchMin || pose.yaw > yawMax || pose.yaw < yawMin;
  }
};
static_assert(sizeof(PoseRange) == 16);

}  // namespace qev::face
