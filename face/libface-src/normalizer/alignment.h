// The ways to cut a face out of an image so that its eyes lie level, at fixed places. A model names
// the one that its training faces were aligned with.
#pragma once

#include <cstdint>
#include <span>

#include "frame/face_info.h"
#include "image/crop_rotated_rect.h"
#include "image/plane.h"
#include "normalizer/face_frame.h"

namespace qev::face {

// A model may hold any value.
enum class AlignType : int32_t {
  kUndefined = 0,
  ALIGN_TYPE_EYES = 1,
  ALIGN_TYPE_EYES_MOUTH = 2,
  ALIGN_TYPE_EYES_NOSE_MOUTH = 3,
  ALIGN_TYPE_EYES_NOSE_MOUTH2 = 4,
  ALIGN_TYPE_SYNTHESIZE_FRONTAL = 5,
  ALIGN_TYPE_SYNTHESIZE_FRONTAL2 = 6,
};

// To and from the names that the model tools use.
AlignType convertAlignType(const char* name);
const char* convertAlignType(AlignType type);

// From pixels of `src` to the fractions that `cropRotatedRect` takes.
RotatedRect rectInImage(const ConstPlane& src, Point centre, float width, float height,
                        float rotation);

// Each fills `dst` from points in pixels of `src`; `pyramid` is as for `cropRotatedRect`.
void alignEyes(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
               const MainPoints& points);
void alignEyesMouth(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                    const MainPoints& points);
HeadPose alignEyesNoseMouth(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                            const MainPoints& points);
// Centres the image between the eyes, not on the frame.
HeadPose alignEyesNoseMouth2(std::span<uint8_t> pyramid, const Plane& dst, const ConstPlane& src,
                             const MainPoints& points);

}  // namespace qev::face
