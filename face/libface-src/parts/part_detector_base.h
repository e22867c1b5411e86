#pragma once

#include <cstdint>

#include "frame/engine_result.h"
#include "frame/face_info.h"
#include "frame/work_arena.h"
#include "image/plane.h"
#include "parts/part_result.h"

namespace qev::face {

// The rectangle of the image that a detector looks at, in fractions of the image, and the pose that
// it expects there.
using PartWindow = FaceInfo;

enum class PartVerdict : uint32_t { kUnchecked, kPlausible, kImplausible };

// Cuts a face once into a small upright window, has the parts found there, and maps them back.
class PartDetectorBase {
 public:
  bool attachWork(int32_t size, uint8_t* memory) { return arena_.attach(size, memory); }

  // Appends to `results`, in fractions of the face box. Points need not be finite.
  EngineResult detect(const ConstPlane& image, const FaceInfo& face, PartResultList& results,
                      PartVerdict* verdict = nullptr);

  virtual uint64_t workSize(int32_t width, int32_t height) const;

 protected:
  ~PartDetectorBase() = default;

  // What this class takes of the work memory.
  static uint64_t windowWorkSize(int32_t width, int32_t height, int32_t windowWidth,
                                 int32_t windowHeight);

  virtual PartWindow windowRect(const FaceInfo& face) const { return face; }
  virtual EngineResult detectInWindow(const ConstPlane& window, const PartWindow& rect,
                                      PartResultList& results) = 0;
  virtual void toFaceCoordinates(const ConstPlane& image, const FaceInfo& face,
                                 const PartWindow& rect, PartResultList& results);
  virtual PartVerdict verifyParts(const FaceInfo& /*face*/, PartResultList& /*results*/) {
    return PartVerdict::kUnchecked;
  }

  int32_t windowWidth_ = 128;
  int32_t windowHeight_ = 128;
  WorkArena arena_;
};

}  // namespace qev::face
