/*
 * Turns the main points of a face into one rotated rectangle, from which cropRotatedRect fills
 * `dst`. Each alignment fits a frame in pixels of `src`, which rectInImage then scales to
 * fractions. The two that use the nose also return the pose of their fit.
 */
#include "normalizer/alignment.h"

#include "frame/name_table.h"

namespace qev::face {
namespace {

constexpr const char* kAlignTypeNames[] = {
    "ALIGN_TYPE_EYES",
    "ALIGN_TYPE_EYES_MOUTH",
    "ALIGN_TYPE_EYES_NOSE_MOUTH",
    "ALIGN_TYPE_EYES_NOSE_MOUTH2",
    "ALIGN_TYPE_SYNTHESIZE_FRONTAL",
    "ALIGN_TYPE_SYNTHESIZE_FRONTAL2",
};
// Names stand in the order of the enum from 1, so index 1, ALIGN_TYPE_EYES_MOUTH, means 2.
constexpr NameTable kAlignTypeTable = {kAlignTypeNames, /*firstValue=*/1, "(Undef)"};

RotatedRect rectOf(const ConstPlane& src, const FaceFrame& frame, float rotation) {
  return rectInImage(src, frame.centre(), frame.width, frame.height, rotation);
}

}  // namespace

AlignType convertAlignType(const char* name) {
  return static_cast<AlignType>(kAlignTypeTable.valueOf(name));
}

const char* convertAlignType(AlignType type) {
  return kAlignTypeTable.nameOf(static_cast<uint32_t>(type));
}

RotatedRect rectInImage(const ConstPlane& src, Point centre, float width, float height,
                        float rotation) {
  const auto srcWidth = static_cast<float>(src.width);
  const auto srcHeight = static_cast<float>(src.height);
  // Each axis has its own divisor: in a 200 x 100 image, a 50 x 50 square becomes 0.25 x 0.5.
  return {centre.x / srcWidth, centre.y / srcHeight, width / srcWidth, height / srcHeight,
          rotation};
}

void alignEyes(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
               const MainPoints& points) {
  // This rotation is already the negated angle of the eye line, unlike the roll of a pose.
  const auto [frame, rotation] = computeEyesFrame(points.rightEye, points.leftEye);
  cropRotatedRect(pyramid, dst, src, rectOf(src, frame, rotation));
}

void alignEyesMouth(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                    const MainPoints& points) {
  // The height follows the distance from eye line to mouth, so the rectangle need not be square.
  const auto [frame, rotation] =
      computeEyesMouthFrame(points.rightEye, points.leftEye, points.mouth);
  cropRotatedRect(pyramid, dst, src, rectOf(src, frame, rotation));
}

HeadPose alignEyesNoseMouth(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                            const MainPoints& points) {
  const FittedFace fit = fitFaceFrame(points);
  cropRotatedRect(pyramid, dst, src, rectOf(src, fit.frame, -fit.pose.angles.roll));
  return fit.pose;
}

HeadPose alignEyesNoseMouth2(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                             const MainPoints& points) {
  const auto [frame, pose, eyeMidpoint] = fitFaceFrame3D(points);
  // Only the frame's size is used here; its corners have no effect.
  cropRotatedRect(pyramid, dst, src,
                  rectInImage(src, eyeMidpoint, frame.width, frame.height, -pose.angles.roll));
  return pose;
}

}  // namespace qev::face
