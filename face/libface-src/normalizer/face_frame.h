// Where a face lies in an image and how it is turned, from its main points. Everything is in pixels
// of the image, x to the right and y down.
#pragma once

#include <array>

#include "frame/face_info.h"
#include "frame/geometry.h"
#include "frame/pose_angles.h"

namespace qev::face {

// The reference frame, a square that every alignment maps a face onto. The eyes lie on a horizontal
// line, evenly about its centre line.
namespace reference {
inline constexpr float kSide = 169;
inline constexpr float kCentreLine = 84.5f;
inline constexpr float kAboveEyes = 66.05f;
inline constexpr float kBelowEyes = 102.95f;
inline constexpr float kEyeDistance = 61;
inline constexpr float kEyesToNose = 34;
inline constexpr float kEyesToMouth = 68;
// How far the 3-D template's nose and mouth stand out of the plane of its eyes.
inline constexpr float kNoseDepth = 38;
inline constexpr float kMouthDepth = 13;
}  // namespace reference

// The reference frame laid over a face. Left is the side of the subject's right eye.
struct FaceFrame {
  Point topLeft;
  Point topRight;
  Point bottomLeft;
  Point bottomRight;
  float width;
  float height;

  std::array<Point, 4> corners() const { return {topLeft, topRight, bottomLeft, bottomRight}; }
  Point centre() const;
};

struct EyeLineFrame {
  FaceFrame frame;
  float rotation;  // the negated angle of the eye line, which is what `cropRotatedRect` takes
};

// A square, scaled by the eye distance.
EyeLineFrame computeEyesFrame(Point rightEye, Point leftEye);

// A rectangle whose height follows the mouth's distance from the eye line.
EyeLineFrame computeEyesMouthFrame(Point rightEye, Point leftEye, Point mouth);

// The angles are those of a view: with z pointing away from the viewer, the face is the template
// turned by Rz(roll) Ry(yaw) Rx(pitch). So `roll` is the angle of the eye line.
struct HeadPose {
  PoseAngles angles;
  float scale;  // pixels for each unit of the reference frame

  // As the estimators and the pose call report them.
  PoseAngles recordAngles() const { return {-angles.roll, angles.pitch, -angles.yaw}; }
};

struct FittedFace {
  FaceFrame frame;
  HeadPose pose;
  Point eyeMidpoint;
};

// Pitch, yaw and scale by least squares, from points whose eye line is horizontal already.
HeadPose solveHeadPose(const MainPoints& level);

// Takes the roll from the eye line and the rest from `solveHeadPose`.
FittedFace fitFaceFrame(const MainPoints& points);

// Fits a whole rotation at once, to a template of its own: the reference face comes out with a
// pitch of 0.045, and models are trained with that.
FittedFace fitFaceFrame3D(const MainPoints& points);

// The pose of `fitFaceFrame`, corrected for how much it underestimates real heads.
HeadPose estimateHeadPose(const MainPoints& points);

}  // namespace qev::face
