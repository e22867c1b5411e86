// Fills in the pixels of a synthesised face that the turned head hid from the camera. `flags` is
// indexed like the image. The outermost rows and columns are left alone.
#pragma once

#include <cstdint>

#include "image/plane.h"

namespace qev::face {

enum class PointFlag : uint8_t {
  kVisible = 0,
  kNoFace = 1,
  kHidden = 2,
  kOutside = 3,  // of the intermediate image
  kFilled = 5,   // in the pass that is running; a source only from the next one on
};

// Takes the mean of opposite neighbours that are visible, or else the mirrored pixel.
void fillOccludedMirror(const Plane& image, const PointFlag* flags);

// Grows the visible area by the gradients of its mirror image, which keeps the lighting of this
// side, and leaves what that cannot reach to `fillFromNeighbours`.
void fillOccludedGradient(const Plane& image, PointFlag* flags);

// One pass that takes the mean of the visible neighbours. A filled pixel is visible at once.
void fillFromNeighbours(const Plane& image, PointFlag* flags);

}  // namespace qev::face
