/*
 * Turns the label of a detected view into the roll, pitch and yaw of the head. A label counts
 * through all head poses before it moves on to the next roll, so the order of both tables is part
 * of what a model's labels mean. Reordering either would give existing models wrong angles.
 */
#include "detector/face_views.h"

#include <iterator>
#include <numbers>

namespace qev::face {
namespace {

// The angle that a view was trained for, and the correction to the pose that it really responds to.
struct ViewAngle {
  float degrees;
  float factor = 1;

  // The factor scales the trained angle: 55 degrees of positive pitch are reported as about 80.
  constexpr float radians() const { return std::numbers::pi_v<float> * degrees / 180 * factor; }
  constexpr ViewAngle operator-() const { return {-degrees, factor}; }
};

constexpr ViewAngle kStraight = {0};
constexpr ViewAngle kHalfProfile = {47.5f, 0.763f};
constexpr ViewAngle kProfile = {77.5f};
constexpr ViewAngle kNegativePitch = {-55, 1.11f};
constexpr ViewAngle kPositivePitch = {55, 1.4545455f};

struct HeadPose {
  ViewAngle yaw;
  ViewAngle pitch;
};

constexpr HeadPose kHeadPoses[] = {
    {kStraight, kStraight},         {-kHalfProfile, kStraight},
    {kHalfProfile, kStraight},      {kStraight, kNegativePitch},
    {kStraight, kPositivePitch},    {-kHalfProfile, kNegativePitch},
    {kHalfProfile, kNegativePitch}, {-kHalfProfile, kPositivePitch},
    {kHalfProfile, kPositivePitch}, {-kProfile, kStraight},
    {kProfile, kStraight},          {-kProfile, kNegativePitch},
    {kProfile, kNegativePitch},     {-kProfile, kPositivePitch},
    {kProfile, kPositivePitch},
};

constexpr ViewAngle kRolls[] = {{0}, {-20}, {20}, {-40}, {40}, {-60}, {60}, {-80}, {80}};

static_assert(std::size(kRolls) * std::size(kHeadPoses) == kViewCount);

}  // namespace

PoseAngles anglesOfView(int32_t label) {
  // The label must be from 1 to 135. Label 17 gives view 16, which is roll 1 (-20 degrees) and
  // pose 1, a yaw of -47.5 * 0.763 = -36.2 degrees with no pitch.
  const size_t view = label - 1;
  const ViewAngle& roll = kRolls[view / std::size(kHeadPoses)];
  const HeadPose& pose = kHeadPoses[view % std::size(kHeadPoses)];
  return convertPoseAngles({roll.radians(), pose.pitch.radians(), pose.yaw.radians()});
}

}  // namespace qev::face
