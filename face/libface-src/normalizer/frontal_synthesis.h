// Renders a turned face as if it were seen from the front. The model is turned like the face and
// projected into an intermediate image of it; each visible point takes its grey from there, and the
// hidden ones are filled in from the other half of the face.
#pragma once

#include <cstdint>
#include <span>

#include "frame/face_info.h"
#include "image/plane.h"
#include "normalizer/face_frame.h"
#include "normalizer/frontal_model.h"

namespace qev::face {

struct SynthesisWork {
  std::span<uint8_t> pyramid;  // as for `cropRotatedRect`
  uint8_t* intermediate;       // `width0` x `height0`
  uint8_t* synthesis;          // the points, their flags and a depth buffer
};

// Cuts the face out upright, undoes its pitch and yaw, and resizes the result to `dst`.
HeadPose synthesizeFrontal(const SynthesisWork& work, const Plane& dst, const ConstPlane& src,
                           const FrontalModel& model, const MainPoints& points);

// Undoes all three angles at once. `dst` has the size of the grid, and no padding.
HeadPose synthesizeFrontal2(const SynthesisWork& work, const Plane& dst, const ConstPlane& src,
                            const FrontalModel& model, const MainPoints& points);

}  // namespace qev::face
