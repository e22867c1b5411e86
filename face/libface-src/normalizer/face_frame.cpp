#include "normalizer/face_frame.h"

#include <cmath>

namespace qev::face {
namespace {

using namespace reference;

// The frame's corners in eye distances: beyond each eye, above the eye line and below it. They lie
// one unit closer together than the frame is wide, but only their mean is ever used to align.
constexpr float kBeyondEyes = 0.8770492f;
constexpr float kAboveEyeLine = 1.0827869f;
constexpr float kBelowEyeLine = 1.6877049f;

// One coefficient of a least-squares fit, from one coordinate of the nose and of the mouth.
struct FitWeights {
  float nose;
  float mouth;

  float operator()(float ofNose, float ofMouth) const { return nose * ofNose + mouth * ofMouth; }
};

Point midpoint(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Keeps the eyes at least a pixel apart horizontally, so that the line has a slope.
Point slopedEyeLine(Point rightEye, Point leftEye) {
  Point line = leftEye - rightEye;
  if (std::abs(line.x) < 1) {
    line.x = line.x < 0 ? -1.0f : 1.0f;
  }
  return line;
}

// `line` leads from one eye to the other; `above` and `below` are in its lengths.
EyeLineFrame frameAroundEyes(Point rightEye, Point leftEye, Point line, float above, float below) {
  const Point left = rightEye - kBeyondEyes * line;
  const Point right = leftEye + kBeyondEyes * line;
  const Point down = {-line.y, line.x};
  const float side = lengthOf(line.x, line.y) * kSide / kEyeDistance;
  return {{left - above * down, right - above * down, left + below * down, right + below * down,
           side, side},
          -std::atan2(line.y, line.x)};
}

// The frame of an upright face.
FaceFrame squareAround(Point eyeMidpoint, float scale) {
  const float left = eyeMidpoint.x - kCentreLine * scale;
  const float top = eyeMidpoint.y - kAboveEyes * scale;
  const float side = kSide * scale;
  return {{left, top}, {left + side, top}, {left, top + side}, {left + side, top + side}, side,
          side};
}

FaceFrame turnedAbout(Point pivot, const Rotation& rotation, FaceFrame frame) {
  for (Point* corner : {&frame.topLeft, &frame.topRight, &frame.bottomLeft, &frame.bottomRight}) {
    *corner = pivot + rotation.apply(*corner - pivot);
  }
  return frame;
}

// What the three axes of the template become in the image: the top two rows of a scaled rotation.
struct ProjectedAxes {
  Point x;
  Point y;
  Point z;
};

ProjectedAxes fitAxes(const MainPoints& centred) {
  constexpr float kEyeWeight = 0.01639360375702381f;
  constexpr FitWeights kYAxis = {-0.006733084563165903f, 0.019016720354557037f};
  constexpr FitWeights kZAxis = {-0.04453112930059433f, 0.021565545350313187f};
  const auto& [rightEye, leftEye, nose, mouth] = centred;
  return {kEyeWeight * (leftEye - rightEye),
          {kYAxis(nose.x, mouth.x), kYAxis(nose.y, mouth.y)},
          {kZAxis(nose.x, mouth.x), kZAxis(nose.y, mouth.y)}};
}

// The yaw shows in the axes' components along the eye line. Models were trained with the sums of
// the two components instead, which carry a common factor of cos + sin of the roll, and so serve
// only while that is clearly positive.
float yawOf(const ProjectedAxes& axes, const Rotation& roll, const Rotation& pitch) {
  constexpr float kLeastFactor = 0.01f;
  const bool sumsServe = roll.cos + roll.sin >= kLeastFactor;
  const auto along = [&](Point axis) { return sumsServe ? axis.x + axis.y : roll.undo(axis).x; };
  return std::atan2(along(axes.y) * pitch.sin + along(axes.z) * pitch.cos, along(axes.x));
}

HeadPose poseOf(const ProjectedAxes& axes) {
  const float roll = std::atan2(axes.x.y, axes.x.x);
  const Rotation rolled(roll);
  const float pitch = std::atan2(-rolled.undo(axes.z).y, rolled.undo(axes.y).y);
  float squares = 0;
  for (const float entry : {axes.x.x, axes.y.x, axes.z.x, axes.x.y, axes.y.y, axes.z.y}) {
    squares += entry * entry;
  }
  return {{roll, pitch, yawOf(axes, rolled, Rotation(pitch))}, std::sqrt(squares / 2)};
}

MainPoints centredOnEyes(const MainPoints& points) {
  const Point origin = midpoint(points.rightEye, points.leftEye);
  return points.mapped([origin](Point point) { return point - origin; });
}

}  // namespace

Point FaceFrame::centre() const { return 0.25f * (topLeft + topRight + bottomLeft + bottomRight); }

EyeLineFrame computeEyesFrame(Point rightEye, Point leftEye) {
  return frameAroundEyes(rightEye, leftEye, leftEye - rightEye, kAboveEyeLine, kBelowEyeLine);
}

EyeLineFrame computeEyesMouthFrame(Point rightEye, Point leftEye, Point mouth) {
  const Point line = slopedEyeLine(rightEye, leftEye);
  const float slope = line.y / line.x;
  const float mouthDistance =
      std::abs((mouth.y - slope * mouth.x) - (leftEye.y - slope * leftEye.x)) / lengthOf(1, slope);
  const float stretch = mouthDistance / (lengthOf(line.x, line.y) * kEyesToMouth / kEyeDistance);
  EyeLineFrame result =
      frameAroundEyes(rightEye, leftEye, line, stretch * kAboveEyes / kEyeDistance,
                      stretch * kBelowEyes / kEyeDistance);
  result.frame.height = mouthDistance * kSide / kEyesToMouth;
  return result;
}

HeadPose solveHeadPose(const MainPoints& level) {
  const auto [rightEye, leftEye, nose, mouth] = centredOnEyes(level);

  // Only the pitch changes how far below the eyes the nose and the mouth appear.
  constexpr FitWeights kScaledCosine = {-0.006069094f, 0.01774043f};
  constexpr FitWeights kScaledSine = {-0.031746034f, 0.015873017f};
  const Point vertical = {kScaledCosine(nose.y, mouth.y), kScaledSine(nose.y, mouth.y)};
  const Rotation tilt(std::atan2(vertical.y, vertical.x));

  // The yaw narrows the eyes, and moves the other two sideways by their depth after that tilt.
  const float noseZ = -kEyesToNose * tilt.sin - kNoseDepth * tilt.cos;
  const float mouthZ = -kEyesToMouth * tilt.sin - kMouthDepth * tilt.cos;
  const Point horizontal = {
      (leftEye.x - rightEye.x) / kEyeDistance,
      (noseZ * nose.x + mouthZ * mouth.x) / (noseZ * noseZ + mouthZ * mouthZ)};

  return {{0, -tilt.angle, std::atan2(horizontal.y, horizontal.x)},
          (lengthOf(vertical.x, vertical.y) + lengthOf(horizontal.x, horizontal.y)) / 2};
}

FittedFace fitFaceFrame(const MainPoints& points) {
  const Point line = slopedEyeLine(points.rightEye, points.leftEye);
  const Rotation roll(std::atan2(line.y, line.x));
  const MainPoints level = points.mapped([&roll](Point point) { return roll.undo(point); });
  HeadPose pose = solveHeadPose(level);
  pose.angles.roll = roll.angle;
  const FaceFrame square = squareAround(midpoint(level.rightEye, level.leftEye), pose.scale);
  return {turnedAbout({0, 0}, roll, square), pose, midpoint(points.rightEye, points.leftEye)};
}

FittedFace fitFaceFrame3D(const MainPoints& points) {
  const Point eyeMidpoint = midpoint(points.rightEye, points.leftEye);
  const HeadPose pose = poseOf(fitAxes(centredOnEyes(points)));
  const FaceFrame square = squareAround(eyeMidpoint, pose.scale);
  return {turnedAbout(square.centre(), Rotation(pose.angles.roll), square), pose, eyeMidpoint};
}

HeadPose estimateHeadPose(const MainPoints& points) {
  constexpr float kPitchGain = 1.305f;
  constexpr float kYawGain = 1.0617f;
  HeadPose pose = fitFaceFrame(points).pose;
  pose.angles.pitch *= kPitchGain;
  pose.angles.yaw *= kYawGain;
  return pose;
}

}  // namespace qev::face
