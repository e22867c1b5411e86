/*
 * Computes the colour that one output pixel of one eye should have. The constructor turns the
 * screen size and the mode into lengths, an angle and pixel counts, which stay fixed afterwards,
 * so pixels can be asked for in any order. pixel() blackens the bars, then samples the input at
 * the pixel and at one output pixel to either side. The luminance difference of the outer two,
 * shaped by gain and gamma, shifts the centre's red, green and blue equally. sample() projects a
 * screen position into the input and filters the four nearest texels.
 */
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qev::s3d::test {
namespace {

// Gamma is an exponent, separation and shift are in centimetres, and the margin is in pixels
// before rounding.
struct Mode {
  double gain, gamma, separation, degrees, margin, shift;
};

Mode modeOf(const QevS3dConversionParam& param, double viewingDistance, double depth) {
  constexpr Mode kPresets[] = {{0.5, 1.0, 6.5, 0, 0, 0},
                               {0.8, 0.9, 6.5, 0, 0, 0.318},
                               {0.9, 0.8, 9.5, 0, 0, 0.318},
                               {1.0, 0.7, 13.5, 0, 0, 0.318}};
  // Any mode other than 255 has to be 1 to 4, as it indexes the table.
  if (param.mode != 255) {
    return kPresets[param.mode - 1];
  }
  // Distance and depth both grow with the screen, so (distance + depth) / depth is about 12.39 for
  // every size. A scale of 0.5 thus means a separation of about 6.2 cm.
  return {param.customGain,
          1 - 0.1 * param.customGammaReduction,
          (viewingDistance + depth) * param.customScale / depth,
          param.customAngle,
          static_cast<double>(param.customMarginPixels),
          param.customShift / 2.0};
}

// Positive counts go up, 5 to 8 and 11 to 12. Truncation makes negative ones differ: 22 becomes
// 24, but -22 becomes -16.
int toMultipleOfFour(double pixels) { return 4 * static_cast<int>(std::trunc((pixels + 3) / 4)); }

double luminance(const Color& color) {
  return 0.257 * color[0] + 0.504 * color[1] + 0.098 * color[2];
}

double saturate(double value) { return std::clamp(value, 0.0, 1.0); }

// Moves by the offset, but by no more than the distance from old to the limit on the opposite
// side. With old 0.1 and offset 0.15 the result is 0.2 instead of 0.25.
double newLuminance(double old, double offset) {
  if (old - offset <= 0) {
    return 2 * old;
  }
  return old - offset > 1 ? 2 * old - 1 : saturate(old + offset);
}

}  // namespace

ReferenceEye::ReferenceEye(bool isLeft, const Image& input, const QevS3dConversionParam& param,
                           int width, int height)
    : input_(input), side_(isLeft ? 1 : -1), width_(width), height_(height) {
  const double diagonal = param.screenSizeInch * 2.54;
  screenWidth_ = diagonal * 16 / std::hypot(16, 9);
  // Three times the height of a 16:9 screen.
  viewingDistance_ = 3 * screenWidth_ * 9 / 16;
  depth_ = screenWidth_ * screenWidth_ / (4 * viewingDistance_);

  const Mode mode = modeOf(param, viewingDistance_, depth_);
  eyeOffset_ = mode.separation / 2;
  angle_ =
      std::atan2(eyeOffset_, viewingDistance_ + depth_) + mode.degrees * std::numbers::pi / 180;
  gain_ = mode.gain;
  gamma_ = mode.gamma;
  shift_ =
      (isLeft ? 1 : -1) * toMultipleOfFour(std::trunc(mode.shift * width / screenWidth_ + 0.5));
  margin_ = toMultipleOfFour(mode.margin);
}

Color ReferenceEye::pixel(int x, int y) const {
  // The bar covers the columns whose shifted position would fall outside the picture, plus the
  // margin.
  const int blackAtLeft = margin_ + (shift_ < 0 ? -shift_ : 0);
  const int blackAtRight = margin_ + (shift_ > 0 ? shift_ : 0);
  if (x < blackAtLeft || x >= width_ - blackAtRight) {
    return {0, 0, 0, 1};
  }
  const double position = x + 0.5 + shift_;
  const double row = (y + 0.5) / height_ * input_.height;
  // side_ swaps the two neighbours for the right eye, so the same edge moves the two eyes'
  // luminance in opposite directions.
  const double difference =
      luminance(sample(position - side_, row)) - luminance(sample(position + side_, row));
  const double shaped = std::min(std::pow(gain_ * std::abs(difference / 2), gamma_), 0.15625);

  const Color centre = sample(position, row);
  const double old = luminance(centre);
  // With old 0.5 and an offset of 0.05, the change is -0.05 and each channel gets darker by that
  // much.
  const double change = old - newLuminance(old, std::copysign(shaped, difference));
  return {saturate(centre[0] + change), saturate(centre[1] + change), saturate(centre[2] + change),
          1};
}

// `position` is in output pixels, `row` in texels.
Color ReferenceEye::sample(double position, double row) const {
  // Mirrored for the right eye, so that the projection below serves both. The column calculation
  // mirrors it back.
  const double onScreen = side_ * (position / width_ - 0.5) * screenWidth_;
  const double distance = viewingDistance_ + depth_;
  // With no eye offset and no angle this reduces to onScreen, and the picture stays as it is.
  const double seen = (distance * onScreen + depth_ * eyeOffset_) / std::cos(angle_) /
                      (viewingDistance_ + std::tan(angle_) * (onScreen + eyeOffset_)) *
                      (viewingDistance_ / distance);
  const double column = (side_ * seen / screenWidth_ + 0.5) * input_.width;

  // Each texel counts as far as it overlaps a texel-sized square around the point.
  Color sum = {};
  // For row 10.2 these are texel rows 9 and 10, with weights 0.3 and 0.7.
  for (const double y : {std::floor(row - 0.5), std::floor(row + 0.5)}) {
    for (const double x : {std::floor(column - 0.5), std::floor(column + 0.5)}) {
      // Texels outside count as black with their full weight, so the picture fades at its border.
      if (x < 0 || x >= input_.width || y < 0 || y >= input_.height) {
        continue;
      }
      const double weight = (1 - std::abs(x + 0.5 - column)) * (1 - std::abs(y + 0.5 - row));
      const Color& texel = input_.pixels[static_cast<size_t>(y * input_.width + x)];
      for (size_t channel = 0; channel < sum.size(); ++channel) {
        sum[channel] += weight * texel[channel];
      }
    }
  }
  return sum;
}

}  // namespace qev::s3d::test
