/*
 * Test helpers that view an image's own pixels as a plane and fill an image with noise seeded by
 * its size alone.
 */
#pragma once

#include "image/plane.h"
#include "support/drawing.h"
#include "support/random.h"

namespace qev::face::test {

inline Plane planeOf(Image& image) {
  return {image.pixels.data(), image.width, image.height, image.stride};
}

inline ConstPlane planeOf(const Image& image) {
  return {image.data(), image.width, image.height, image.stride};
}

// Every grey level, with padded rows.
inline Image randomImage(int32_t width, int32_t height) {
  Image image(width, height, 0, 3);
  // Exactly as many bytes are replaced, so the stride stays valid.
  image.pixels = Random(width + height).bytes(image.pixels.size());
  return image;
}

}  // namespace qev::face::test
