#include "qev/face/pose.h"

#include <array>

#include "frame/arguments.h"
#include "frame/engine_result.h"
#include "normalizer/face_frame.h"

namespace qev::face {

int32_t faceEstimatePose(int32_t width, int32_t height, const FaceRecord* face,
                         const FacePartPoint* points, int32_t pointCount, float* angles,
                         float* corners) {
  if (width <= 0 || height <= 0 || face == nullptr || points == nullptr || angles == nullptr ||
      corners == nullptr) {
    return FACE_ERROR_INVALID_ARGUMENT;
  }
  if (!isFaceSizeInRange(*face)) {
    return FACE_ERROR_OUT_OF_RANGE;
  }
  if (pointCount < 1) {
    return FACE_ERROR_INVALID_POINTS;
  }
  MainPoints relative = {};
  RETURN_IF_FAILED(pickMainPoints(std::span(points, pointCount), &relative));

  const FittedFace fit = fitFaceFrame(FaceInfo::from(*face).toPixels(relative, width, height));
  const PoseAngles pose = fit.pose.recordAngles();
  angles[0] = pose.roll;
  angles[1] = pose.pitch;
  angles[2] = pose.yaw;
  const FaceFrame& frame = fit.frame;
  const std::array clockwise = {frame.topLeft, frame.topRight, frame.bottomRight, frame.bottomLeft};
  for (size_t i = 0; i < clockwise.size(); ++i) {
    corners[i] = clockwise[i].x / static_cast<float>(width);
    corners[clockwise.size() + i] = clockwise[i].y / static_cast<float>(height);
  }
  return kOk;
}

}  // namespace qev::face
