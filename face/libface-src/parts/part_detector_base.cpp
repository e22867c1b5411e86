#include "parts/part_detector_base.h"

#include "normalizer/prepared_face.h"

namespace qev::face {
namespace {

uint64_t windowImageSize(int32_t width, int32_t height) {
  return roundUp(pixelCount(width, height), kImageGranule);
}

// The face's own angles if only one of them is not 0.
PoseAngles windowAnglesOf(const FaceInfo& face) {
  const PoseAngles view = convertPoseAnglesBack(face.angles);
  return {-view.roll, view.pitch, -view.yaw};
}

}  // namespace

uint64_t PartDetectorBase::windowWorkSize(int32_t width, int32_t height, int32_t windowWidth,
                                          int32_t windowHeight) {
  return FaceNormalizer::getWorkSize(width, height) + windowImageSize(windowWidth, windowHeight);
}

uint64_t PartDetectorBase::workSize(int32_t width, int32_t height) const {
  return windowWorkSize(width, height, windowWidth_, windowHeight_);
}

EngineResult PartDetectorBase::detect(const ConstPlane& image, const FaceInfo& face,
                                      PartResultList& results, PartVerdict* verdict) {
  const uint64_t need = workSize(image.width, image.height);
  if (const EngineResult result = arena_.check(need); result != EngineResult::kOk) {
    return result;
  }
  PreparedFace window(arena_, FaceNormalizer::getWorkSize(image.width, image.height),
                      windowImageSize(windowWidth_, windowHeight_));
  PartWindow rect = windowRect(face);
  rect.angles = windowAnglesOf(face);
  const Point centre = rect.box.centre();
  window.cutOut(image, {centre.x, centre.y, rect.box.width, rect.box.height, rect.angles.roll},
                windowWidth_, windowHeight_);

  const EngineResult status = detectInWindow(window.image(), rect, results);
  toFaceCoordinates(image, face, rect, results);
  const PartVerdict verified = verifyParts(face, results);
  if (verdict != nullptr) {
    *verdict = verified;
  }
  return status;
}

void PartDetectorBase::toFaceCoordinates(const ConstPlane& image, const FaceInfo& face,
                                         const PartWindow& rect, PartResultList& results) {
  const auto width = static_cast<float>(image.width);
  const auto height = static_cast<float>(image.height);
  const Rect shown = {width * rect.box.x, height * rect.box.y, width * rect.box.width,
                      height * rect.box.height};
  const Rotation roll(rect.angles.roll);
  for (PartResult& result : results) {
    const Point fromCentre = {shown.width * result.point.x - shown.width / 2,
                              shown.height * result.point.y - shown.height / 2};
    const Point pixel = shown.centre() + roll.undo(fromCentre);
    result.point = {(pixel.x / width - face.box.x) / face.box.width,
                    (pixel.y / height - face.box.y) / face.box.height};
  }
}

}  // namespace qev::face
