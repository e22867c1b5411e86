#pragma once

#include <cstdint>

#include "frame/engine_result.h"
#include "frame/face_info.h"
#include "frame/located_face.h"
#include "frame/work_arena.h"
#include "image/crop_rotated_rect.h"
#include "image/plane.h"
#include "normalizer/alignment.h"
#include "normalizer/frontal_model.h"

namespace qev::face {

// Turns a face into a small upright image, and reports its pose. One attached block serves any
// number of calls. Calls fail with the arena's results, and then write nothing.
class FaceNormalizer {
 public:
  // A null `descriptor` selects the built-in one of the two synthesising types.
  static uint64_t getWorkSize(int32_t srcWidth, int32_t srcHeight,
                              AlignType alignType = AlignType::kUndefined,
                              const FrontalModel* descriptor = nullptr);

  bool attachWork(int32_t size, uint8_t* block) { return arena_.attach(size, block); }
  void releaseWork() { arena_.reset(); }

  // kInvalidModel for an unknown align type. With ALIGN_TYPE_SYNTHESIZE_FRONTAL2, `dst` has the
  // size of the descriptor's grid and no padding.
  EngineResult normalize(const Plane& dst, const LocatedFace& face, AlignType alignType,
                         const FrontalModel* descriptor = nullptr);

  // The same, from points in fractions of the face box.
  EngineResult normalizeRelative(const Plane& dst, const ConstPlane& src, AlignType alignType,
                                 const FaceInfo& face, const MainPoints& points);

  // Only cuts the rectangle out, and leaves the angles alone.
  EngineResult normalizeRect(const Plane& dst, const ConstPlane& src, const RotatedRect& rect);

  // Of the last `normalize` that succeeded, as in a FaceRecord. The two types that do not use the
  // nose pass on those of the face.
  const PoseAngles& getAngles() const { return angles_; }

 private:
  PoseAngles synthesize(std::span<uint8_t> pyramid, const Plane& dst, const LocatedFace& face,
                        AlignType alignType, const FrontalModel* descriptor);

  PoseAngles angles_ = {};
  WorkArena arena_;
};

}  // namespace qev::face
