/*
 * Draws faces with known positions, so that what a library finds can be compared with the truth. A
 * scene starts as seeded noise, and each face is then blended in as five ellipses. toImage carries
 * reference units to pixels for both drawing and mainPoints, so the picture and the expected
 * points agree under any roll.
 */
#include "support/drawing.h"

#include <algorithm>
#include <cmath>

#include "support/random.h"

namespace qev::face::test {
namespace {

// The share of a pixel that an ellipse covers, from the distance of its centre to the outline.
float coverage(Position offset, float radiusX, float radiusY) {
  const float x = offset.x / radiusX;
  const float y = offset.y / radiusY;
  // Is 1 on the outline, less inside and more outside.
  const float radius = std::sqrt(x * x + y * y);
  const float slope = std::sqrt(x * x / (radiusX * radiusX) + y * y / (radiusY * radiusY));
  // At the exact centre the division below would be 0 / 0.
  if (slope == 0) {
    return 1;
  }
  // Divides the excess radius by its rate of change per pixel, a first-order distance. For a
  // circle of radius 10 and an offset of 10.25, this gives 0.025 * 1.025 / 0.1025 = 0.25 pixels
  // outside, so a share of 0.25.
  const float pixelsOutside = (radius - 1) * radius / slope;
  return std::clamp(0.5f - pixelsOutside, 0.0f, 1.0f);
}

// `size` itself is a possible result, because callers also use this for the exclusive end of a
// loop.
int32_t clampedPixel(float position, int32_t size) {
  return std::clamp(static_cast<int32_t>(position), 0, size);
}

}  // namespace

// `stride` must stay declared before `pixels`, whose size is computed from it. A 10 x 3 image with
// a padding of 2 has a stride of 12 and 34 bytes.
Image::Image(int32_t width, int32_t height, uint8_t grey, int32_t rowPadding)
    : width(width),
      height(height),
      stride(width + rowPadding),
      pixels(stride * height - rowPadding, grey) {}

// The region must lie inside the image.
std::vector<uint8_t> Image::cut(int32_t x, int32_t y, int32_t cutWidth, int32_t cutHeight) const {
  std::vector<uint8_t> rows(cutWidth * cutHeight);
  for (int32_t row = 0; row < cutHeight; ++row) {
    std::copy_n(&pixels[(y + row) * stride + x], cutWidth, &rows[row * cutWidth]);
  }
  return rows;
}

Image noisyBackground(int32_t width, int32_t height, uint32_t seed, int32_t rowPadding) {
  Image image(width, height, 0, rowPadding);
  Random random(seed);
  // Padding bytes draw from the same sequence, so one seed gives different pictures for different
  // paddings.
  for (uint8_t& pixel : image.pixels) {
    pixel = static_cast<uint8_t>(random.between(60, 120));
  }
  return image;
}

// With y pointing down, a positive roll lifts the right side: at a quarter turn and a size of 169,
// units (30, 0) land 30 pixels above the centre.
Position DrawnFace::toImage(Position units) const {
  const float scale = size / kFrameSize;
  return {centre.x + scale * (std::cos(roll) * units.x + std::sin(roll) * units.y),
          centre.y + scale * (std::cos(roll) * units.y - std::sin(roll) * units.x)};
}

FaceRecord DrawnFace::record(const Image& image) const {
  const auto width = static_cast<float>(image.width);
  const auto height = static_cast<float>(image.height);
  return {.x = (centre.x - size / 2) / width,
          .y = (centre.y - size / 2) / height,
          .width = size / width,
          .height = size / height,
          .roll = roll,
          .pitch = 0,
          .yaw = 0,
          .score = 1};
}

// Points are fractions of the unrolled square around the face, with 0.5 at its centre. Without
// roll, the right eye has x = 0.5 - 30.5 / 169, about 0.32.
std::array<FacePartPoint, 4> DrawnFace::mainPoints() const {
  const auto pointOf = [this](uint32_t type, const Ellipse& part) {
    const Position pixel = toImage(part.centre);
    return FacePartPoint{type, (pixel.x - centre.x) / size + 0.5f,
                         (pixel.y - centre.y) / size + 0.5f, 1};
  };
  return {pointOf(kPartRightEye, look.rightEye), pointOf(kPartLeftEye, look.leftEye),
          pointOf(kPartNose, look.nose), pointOf(kPartMouth, look.mouth)};
}

void drawEllipse(Image& image, const DrawnFace& frame, const Ellipse& ellipse) {
  const Position centre = frame.toImage(ellipse.centre);
  const float radiusX = ellipse.radiusX * frame.size / kFrameSize;
  const float radiusY = ellipse.radiusY * frame.size / kFrameSize;
  // Two extra pixels leave room for the smoothed edge and for the truncation in clampedPixel.
  const float reach = std::max(radiusX, radiusY) + 2;
  const float sin = std::sin(frame.roll);
  const float cos = std::cos(frame.roll);
  const int32_t right = clampedPixel(centre.x + reach, image.width);
  const int32_t bottom = clampedPixel(centre.y + reach, image.height);
  for (int32_t y = clampedPixel(centre.y - reach, image.height); y < bottom; ++y) {
    for (int32_t x = clampedPixel(centre.x - reach, image.width); x < right; ++x) {
      const float across = static_cast<float>(x) + 0.5f - centre.x;
      const float down = static_cast<float>(y) + 0.5f - centre.y;
      // Turns the offset back by the roll, the inverse of toImage, since coverage expects it along
      // the ellipse's own axes.
      const float share =
          coverage({cos * across - sin * down, sin * across + cos * down}, radiusX, radiusY);
      uint8_t& pixel = image.at(x, y);
      // NOLINTNEXTLINE(bugprone-incorrect-roundings): between two greys, so never negative.
      pixel = static_cast<uint8_t>(pixel + share * (ellipse.grey - pixel) + 0.5f);
    }
  }
}

void drawFace(Image& image, const DrawnFace& face) {
  const FaceLook& look = face.look;
  // The head comes first, as it would cover the other parts.
  for (const Ellipse& part : {look.head, look.rightEye, look.leftEye, look.nose, look.mouth}) {
    drawEllipse(image, face, part);
  }
}

Image drawScene(int32_t width, int32_t height, const std::vector<DrawnFace>& faces, uint32_t seed) {
  Image image = noisyBackground(width, height, seed);
  for (const DrawnFace& face : faces) {
    drawFace(image, face);
  }
  return image;
}

}  // namespace qev::face::test
