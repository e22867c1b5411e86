// The conversion as plain formulas in double precision. It shares no code with the library.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "qev/s3d/conversion.h"

namespace qev::s3d::test {

using Color = std::array<double, 4>;  // red, green, blue, alpha

struct Image {
  int width;
  int height;
  std::vector<Color> pixels;  // row after row
};

class ReferenceEye {
 public:
  // For a rectangle of the given size. The input must outlive this.
  ReferenceEye(bool isLeft, const Image& input, const QevS3dConversionParam& param, int width,
               int height);

  // From the rectangle's top left corner.
  Color pixel(int x, int y) const;

 private:
  Color sample(double position, double row) const;

  const Image& input_;
  double side_;
  double width_;
  double height_;

  // In centimetres.
  double screenWidth_;
  double viewingDistance_;
  double depth_;
  double eyeOffset_;

  double angle_;
  double gain_;
  double gamma_;
  int shift_;
  int margin_;
};

}  // namespace qev::s3d::test
