// Head poses come in two conventions: that of the detector's views and the models, and that of a
// FaceRecord. With right-handed rotations about the axes, the two describe the same turn when
//
//   Rx(view.roll) Rz(view.yaw) Ry(view.pitch) = Rz(-record.yaw) Ry(record.pitch) Rx(-record.roll)
//
// so a pure roll or a pure yaw changes its sign, and a pure pitch stays.
#pragma once

namespace qev::face {

struct PoseAngles {
  float roll;  // radians
  float pitch;
  float yaw;
};

PoseAngles convertPoseAngles(const PoseAngles& view);
PoseAngles convertPoseAnglesBack(const PoseAngles& record);

}  // namespace qev::face
