#pragma once

#include <cstdint>

#include "frame/located_face.h"
#include "frame/work_arena.h"
#include "image/plane.h"
#include "normalizer/face_normalizer.h"

namespace qev::face {

// Work sizes count most images up to a multiple of this.
inline constexpr uint64_t kImageGranule = 16;

// The face image that a model wants to see.
struct FaceImageFormat {
  int32_t width;
  int32_t height;
  AlignType alignType;

  // Whether it has pixels, and the one size that its align type may insist on.
  bool isUsable() const;
  uint64_t pixels() const { return pixelCount(width, height); }
  bool operator==(const FaceImageFormat&) const = default;
};

// A normalised face that several classifiers look at in turn. It is mirrored, and its feature image
// is built, only when the next one needs something else than the last.
class PreparedFace {
 public:
  // Holds two blocks of the arena while it lives. They suffice for every format asked of it.
  PreparedFace(WorkArena& arena, uint64_t normalizerSize, uint64_t faceImageSize);
  ~PreparedFace() { normalizer_.releaseWork(); }

  // Both replace the face image, and fail as the normaliser does.
  EngineResult normalize(const LocatedFace& face, const FaceImageFormat& format);
  EngineResult cutOut(const ConstPlane& src, const RotatedRect& rect, int32_t width,
                      int32_t height);

  const PoseAngles& angles() const { return normalizer_.getAngles(); }
  ConstPlane image() const { return image_; }

  void setMirrored(bool mirrored);

  // What a classifier samples. `featureImage` has four bytes for each pixel, and must be the same
  // memory, untouched, until `forgetFeatureImage`.
  const uint8_t* window(bool featurePlanes, const ArenaBlock& featureImage);
  void forgetFeatureImage() { featureImageReady_ = false; }

 private:
  const Plane& newFace(int32_t width, int32_t height);

  ArenaBlock normalizerBlock_;
  ArenaBlock faceImage_;
  FaceNormalizer normalizer_;
  Plane image_;
  bool mirrored_ = false;
  bool featureImageReady_ = false;
};

}  // namespace qev::face
