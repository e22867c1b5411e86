#include "normalizer/prepared_face.h"

#include "image/feature_image.h"
#include "image/rows.h"

namespace qev::face {

bool FaceImageFormat::isUsable() const {
  if (alignType == AlignType::ALIGN_TYPE_SYNTHESIZE_FRONTAL2) {
    return width == kFrontalModel2.gridWidth && height == kFrontalModel2.gridHeight;
  }
  return width > 0 && height > 0;
}

PreparedFace::PreparedFace(WorkArena& arena, uint64_t normalizerSize, uint64_t faceImageSize)
    : normalizerBlock_(arena, normalizerSize), faceImage_(arena, faceImageSize) {
  normalizer_.attachWork(normalizerBlock_.size(), normalizerBlock_.data());
}

EngineResult PreparedFace::normalize(const LocatedFace& face, const FaceImageFormat& format) {
  return normalizer_.normalize(newFace(format.width, format.height), face, format.alignType);
}

EngineResult PreparedFace::cutOut(const ConstPlane& src, const RotatedRect& rect, int32_t width,
                                  int32_t height) {
  return normalizer_.normalizeRect(newFace(width, height), src, rect);
}

void PreparedFace::setMirrored(bool mirrored) {
  if (mirrored != mirrored_) {
    mirrorRows(image_);
    mirrored_ = mirrored;
    forgetFeatureImage();
  }
}

const uint8_t* PreparedFace::window(bool featurePlanes, const ArenaBlock& featureImage) {
  if (!featurePlanes) {
    return image_.pixels;
  }
  if (!featureImageReady_) {
    // Blocks that do not fit the image are never written, but a model may still sample them.
    const int32_t stride = kFeaturePlaneCount * image_.width;
    fillRows(Plane::packed(featureImage.data(), stride, image_.height), 0);
    buildFeatureImage(image_, featureImage.data(), stride, image_.width);
    featureImageReady_ = true;
  }
  return featureImage.data();
}

const Plane& PreparedFace::newFace(int32_t width, int32_t height) {
  mirrored_ = false;
  forgetFeatureImage();
  image_ = Plane::packed(faceImage_.data(), width, height);
  return image_;
}

}  // namespace qev::face
