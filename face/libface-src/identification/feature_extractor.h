#pragma once

#include <cstdint>

#include "frame/pose_range.h"
#include "frame/work_arena.h"
#include "normalizer/prepared_face.h"
#include "parts/part_result.h"

namespace qev::face {

// How the payloads of "RF03" and "PDM4" begin.
struct FeatureHeader {
  StoredI32 featureLength;
  StoredI32 outWidth;  // of the face image
  StoredI32 outHeight;
  Unaligned<AlignType> alignType;
  PoseRange poses;

  FaceImageFormat format() const { return {outWidth, outHeight, alignType}; }
};
static_assert(sizeof(FeatureHeader) == 32);

// Normalises a face and has a method of identification make a feature of it.
class FeatureExtractor {
 public:
  bool attachWork(int32_t size, uint8_t* buffer) { return arena_.attach(size, buffer); }
  void releaseWork() { arena_.reset(); }

  virtual uint64_t getWorkSize(int32_t width, int32_t height) const {
    return faceWorkSize(width, height, format_);
  }

  // Writes `featureLength` bytes; any that the model does not yield are 0. Fails with the arena's
  // results, kInvalidModel for an unknown align type, or kOutOfRange for the pose.
  virtual EngineResult extract(const LocatedFace& face, int8_t* feature);

  // The same from points in fractions of the face box, and from detected parts, where it fails with
  // kMissingPart unless all four main ones are there.
  EngineResult extractFromPoints(const ConstPlane& image, const FaceInfo& face,
                                 const MainPoints& points, int8_t* feature);
  EngineResult extractFromParts(const ConstPlane& image, const FaceInfo& face,
                                const PartResultList& parts, int8_t* feature);

  // Higher is more alike. Needs a model, but no work memory.
  virtual float compare(const int8_t* a, const int8_t* b) const;

  // 0 without a model.
  virtual int32_t featureLength() const = 0;

 protected:
  ~FeatureExtractor() = default;

  // What this class takes of the work memory.
  static uint64_t faceWorkSize(int32_t width, int32_t height, const FaceImageFormat& format);

  virtual EngineResult computeFeature(PreparedFace& face, int8_t* feature) = 0;

  // A model covers only the poses that it was trained for.
  template <typename Payload>
  static EngineResult checkPose(const Payload* model, const PreparedFace& face) {
    if (model == nullptr) {
      return EngineResult::kNoModel;
    }
    return model->header.poses.excludes(face.angles()) ? EngineResult::kOutOfRange
                                                       : EngineResult::kOk;
  }

  FaceImageFormat format_ = {};
  WorkArena arena_;
};

}  // namespace qev::face
