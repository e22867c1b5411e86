// Faces drawn from ellipses on the reference frame: a square of 169 units whose eyes are 61 apart
// and 66.05 below its top, with the nose 34 and the mouth 68 below the eyes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qev/face/types.h"

namespace qev::face::test {

// The last row has no padding, so that a read past it is an overrun.
struct Image {
  Image(int32_t width, int32_t height, uint8_t grey = 0, int32_t rowPadding = 0);

  const uint8_t* data() const { return pixels.data(); }
  uint8_t& at(int32_t x, int32_t y) { return pixels[y * stride + x]; }
  uint8_t at(int32_t x, int32_t y) const { return pixels[y * stride + x]; }

  // The rows of a region, without gaps.
  std::vector<uint8_t> cut(int32_t x, int32_t y, int32_t cutWidth, int32_t cutHeight) const;

  int32_t width;
  int32_t height;
  int32_t stride;
  std::vector<uint8_t> pixels;
};

// Grey levels of 60 to 120.
Image noisyBackground(int32_t width, int32_t height, uint32_t seed, int32_t rowPadding = 0);

// In an image, pixel (0, 0) covers 0 to 1 in both directions.
struct Position {
  float x;
  float y;
};

inline constexpr float kFrameSize = 169;
inline constexpr float kEyeLine = 66.05f - kFrameSize / 2;

// In units of the reference frame, from its centre.
struct Ellipse {
  Position centre;
  float radiusX;
  float radiusY;
  uint8_t grey;
};

struct FaceLook {
  Ellipse head = {{0, 0}, 72, 84, 200};
  Ellipse rightEye = {{-30.5f, kEyeLine}, 18, 13, 30};
  Ellipse leftEye = {{30.5f, kEyeLine}, 18, 13, 30};
  Ellipse nose = {{0, kEyeLine + 34}, 10, 14, 110};
  Ellipse mouth = {{0, kEyeLine + 68}, 30, 11, 50};
};

struct DrawnFace {
  Position centre;  // of its frame, in pixels
  float size;       // the frame's side, in pixels
  float roll = 0;   // as in a FaceRecord: positive turns it anticlockwise on the screen
  FaceLook look = {};

  // From units of the reference frame to pixels.
  Position toImage(Position units) const;

  // The truth that the library should find.
  FaceRecord record(const Image& image) const;
  std::array<FacePartPoint, 4> mainPoints() const;
};

// Both smooth their edges.
void drawEllipse(Image& image, const DrawnFace& frame, const Ellipse& ellipse);
void drawFace(Image& image, const DrawnFace& face);

Image drawScene(int32_t width, int32_t height, const std::vector<DrawnFace>& faces,
                uint32_t seed = 1);

}  // namespace qev::face::test
