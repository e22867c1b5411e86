#include "frame/pose_angles.h"

#include <cmath>

namespace qev::face {
namespace {

struct SinCos {
  explicit SinCos(float angle) : sin(std::sin(angle)), cos(std::cos(angle)) {}
  float sin;
  float cos;
};

}  // namespace

// Both directions build the entries of the rotation matrix that they need (mRC is row R, column C)
// and peel the other convention's rotations off it one at a time, which has no singular pose.

PoseAngles convertPoseAngles(const PoseAngles& view) {
  const SinCos roll(view.roll);
  const SinCos pitch(view.pitch);
  const SinCos yaw(view.yaw);
  const float m10 = roll.cos * pitch.cos * yaw.sin + roll.sin * pitch.sin;
  const float m12 = roll.cos * pitch.sin * yaw.sin - roll.sin * pitch.cos;
  const float m20 = roll.sin * pitch.cos * yaw.sin - roll.cos * pitch.sin;

  PoseAngles record;
  record.yaw = std::atan2(-m10, pitch.cos * yaw.cos);
  const SinCos peeled(record.yaw);
  record.pitch = std::atan2(-m20, peeled.cos * pitch.cos * yaw.cos - peeled.sin * m10);
  record.roll = std::atan2(peeled.sin * pitch.sin * yaw.cos + peeled.cos * m12,
                           peeled.cos * roll.cos * yaw.cos - peeled.sin * yaw.sin);
  return record;
}

PoseAngles convertPoseAnglesBack(const PoseAngles& record) {
  const SinCos roll(record.roll);
  const SinCos pitch(record.pitch);
  const SinCos yaw(record.yaw);
  const float m01 = roll.cos * yaw.sin - roll.sin * pitch.sin * yaw.cos;
  const float m02 = roll.cos * pitch.sin * yaw.cos + roll.sin * yaw.sin;
  const float m12 = roll.sin * yaw.cos - roll.cos * pitch.sin * yaw.sin;

  PoseAngles view;
  view.pitch = std::atan2(m02, pitch.cos * yaw.cos);
  const SinCos peeled(view.pitch);
  view.yaw = std::atan2(-m01, peeled.cos * pitch.cos * yaw.cos + peeled.sin * m02);
  view.roll = std::atan2(-peeled.sin * pitch.cos * yaw.sin - peeled.cos * m12,
                         peeled.sin * pitch.sin + peeled.cos * roll.cos * pitch.cos);
  return view;
}

}  // namespace qev::face
