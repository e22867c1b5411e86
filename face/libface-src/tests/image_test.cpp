/*
 * Checks the image routines against results worked out a second, plainer way: floating-point
 * trigonometry, direct loops over pixels, or greys written out by hand. made() allocates an
 * output, wraps both images as planes and runs one routine on them, while cropped() also supplies
 * the pyramid block that cropRotatedRect() works in. A pixel that a routine leaves alone keeps its
 * earlier value, which is how refused and partial writes show. Random images serve exact
 * comparisons; ramps, lines and flat greys serve where filtering has to be predicted.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "image/crop_rotated_rect.h"
#include "image/feature_image.h"
#include "image/fixed_point.h"
#include "image/resize.h"
#include "image/rotate.h"
#include "image/rows.h"
#include "planes.h"

namespace qev::face::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::Pointwise;

constexpr uint8_t kFill = 7;

// The cast drops the fraction of whatever `grey` returns, so a callback that wants rounding adds
// 0.5 itself. Its values must already lie within 0 to 255.
template <typename Grey>
Image imageOf(int32_t width, int32_t height, Grey grey) {
  Image image(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      image.at(x, y) = static_cast<uint8_t>(grey(x, y));
    }
  }
  return image;
}

// The height follows from the number of pixels, which must be a multiple of the width; {0, 200, 0,
// 200} with width 2 makes two equal rows.
Image imageOf(int32_t width, std::vector<uint8_t> pixels) {
  Image image(width, static_cast<int32_t>(pixels.size()) / width);
  image.pixels = std::move(pixels);
  return image;
}

// The new image that `operation` fills from `src`.
template <typename Operation, typename... Arguments>
Image made(int32_t width, int32_t height, Operation operation, const Image& src,
           Arguments... arguments) {
  Image dst(width, height);
  operation(planeOf(dst), planeOf(src), arguments...);
  return dst;
}

// Odd sizes round down, so a source 65 wide gives 32 and its last column is not read. Each mean is
// cut to a whole number before the next halving, so halving three times can differ from one mean
// over 8 x 8.
Image halved(const Image& src) {
  return imageOf(src.width / 2, src.height / 2, [&](int32_t x, int32_t y) {
    const std::vector<uint8_t> block = src.cut(2 * x, 2 * y, 2, 2);
    return (block[0] + block[1] + block[2] + block[3]) / 4;
  });
}

TEST(FixedPoint, SineAndCosine) {
  // Angles are in 1/1024 radian and results in 1/1024, so 1608 stands for a quarter turn (1608.5
  // before rounding). Within that first quarter the sine must be the correctly rounded value.
  for (int32_t angle = 0; angle <= 1608; ++angle) {
    ASSERT_EQ(fixedSin(angle), std::lround(1024 * std::sin(angle / 1024.0))) << angle;
  }
  // Outside the first quarter a whole-number quarter turn adds a small error with each turn, hence
  // the tolerance of 3.5 over a little more than one full turn either way.
  for (int32_t angle = -7000; angle <= 7000; ++angle) {
    ASSERT_NEAR(fixedSin(angle), 1024 * std::sin(angle / 1024.0), 3.5) << angle;
    ASSERT_NEAR(fixedCos(angle), 1024 * std::cos(angle / 1024.0), 3.5) << angle;
  }
  // The pair holds the sine first and the cosine second.
  EXPECT_THAT(fixedSinCos(0), FieldsAre(0, 1024));
  EXPECT_THAT(fixedSinCos(-1608), FieldsAre(-1024, 0));
  EXPECT_THAT(fixedSinCos(3216), FieldsAre(0, -1024));
  EXPECT_THAT(fixedSinCos(-3216), FieldsAre(0, -1024));
  EXPECT_EQ(fixedCos(2000), -382);
}

TEST(Rows, CopyMirrorAndGrey) {
  // One spare byte separates the rows of the image and two separate those of the source. The spare
  // 0 has to survive both calls, and the source ends right after its last pixel, so nothing may be
  // read beyond it.
  Image image(3, 2, 0, 1);
  const uint8_t source[] = {1, 2, 3, 9, 9, 4, 5, 6};
  copyRows(planeOf(image), source, 5);
  mirrorRows(planeOf(image));
  EXPECT_THAT(image.pixels, ElementsAre(3, 2, 1, 0, 6, 5, 4));

  // With a step of 4 the fourth byte of each pixel must be ignored. The weights 306, 601 and 117
  // add up to 1024, so white stays 255.
  for (const int32_t step : {3, 4}) {
    const Image colour = randomImage(37 * step, 2);
    Image grey(37, 2);
    rgbToGrey(planeOf(grey), colour.data(), colour.stride, step);
    const Image expected = imageOf(37, 2, [&](int32_t x, int32_t y) {
      const std::vector<uint8_t> rgb = colour.cut(x * step, y, 3, 1);
      return (306 * rgb[0] + 601 * rgb[1] + 117 * rgb[2]) / 1024;
    });
    EXPECT_EQ(grey.pixels, expected.pixels);
  }
}

TEST(Resize, BilinearClampsToTheBorder) {
  // Pixel centres map to -0.25, 0.25, 0.75 and 1.25 in the source. The first is clamped to 0, the
  // middle two give 50 and 150, and the last is clamped at the border, where the result comes to
  // 199 and not 200.
  EXPECT_THAT(made(4, 1, resizeBilinear, imageOf(2, {0, 200, 0, 200})).pixels,
              ElementsAre(0, 50, 150, 199));
  // A single column or row is repeated.
  EXPECT_THAT(made(2, 4, resizeBilinear, imageOf(1, {0, 200})).pixels,
              ElementsAre(0, 0, 50, 50, 150, 150, 199, 199));
  EXPECT_THAT(made(3, 2, resizeBilinear, imageOf(1, {9})).pixels, Each(9));

  const Image wide = randomImage(300, 5);
  // At equal size the last row and column are left out of the comparison, because clamping at the
  // border can cost them one grey level, as with the 199 above.
  EXPECT_EQ(made(300, 5, resizeBilinear, wide).cut(0, 0, 299, 4), wide.cut(0, 0, 299, 4));
  // Its width in fixed point needs more than 32 bits.
  const Image huge = imageOf(3 << 20, 1, [](int32_t x, int32_t) { return x >> 20; });
  EXPECT_THAT(made(3, 1, resizeBilinear, huge).pixels, ElementsAre(0, 1, 2));
}

TEST(Resize, AveragesOnlyAnExactHalf) {
  const Image even = randomImage(70, 6);
  EXPECT_EQ(made(35, 3, resizeHalfOrBilinear, even).pixels, halved(even).pixels);
  // 7 is not twice 3, so here the choice must fall on bilinear filtering even though the height is
  // an exact half.
  const Image odd = randomImage(7, 6);
  EXPECT_EQ(made(3, 3, resizeHalfOrBilinear, odd).pixels, made(3, 3, resizeBilinear, odd).pixels);
  // Nearest sampling takes the whole part of x * 7 / 3: 0, 2.33 and 4.67 give the pixels 0, 2 and
  // 4.
  EXPECT_THAT(made(3, 1, resizeNearest, imageOf(7, {0, 1, 2, 3, 4, 5, 6})).pixels,
              ElementsAre(0, 2, 4));
}

TEST(Resize, ThroughAPyramid) {
  const Image src = randomImage(65, 48);
  // Room for the two levels between source and result, 32 x 24 and 16 x 12. The third halving goes
  // straight to the 8 x 6 output, so 960 bytes are just enough and one byte less must leave the
  // output at 0.
  std::vector<uint8_t> work(32 * 24 + 16 * 12);
  EXPECT_EQ(made(8, 6, resizeWithPyramid, src, std::span(work)).pixels,
            halved(halved(halved(src))).pixels);
  EXPECT_THAT(made(8, 6, resizeWithPyramid, src, std::span(work).subspan(1)).pixels, Each(0));
  // The height runs out before the width is small enough.
  EXPECT_THAT(made(4, 1, resizeWithPyramid, Image(200, 2, 50), std::span(work)).pixels, Each(50));
}

TEST(Rotate, AnUprightCropOfEverythingLosesOnlyTheLastRowAndColumn) {
  const Image src = randomImage(9, 6);
  const Image expected =
      imageOf(9, 6, [&](int32_t x, int32_t y) { return x < 8 && y < 5 ? src.at(x, y) : kFill; });
  // Centre and size are in 1/1024 pixel, so 9 * 512 is the middle of nine columns. Bilinear
  // sampling also reads the neighbours to the right and below, which the last column and row lack,
  // so those take the fill.
  EXPECT_EQ(made(9, 6, cropRotated, src, 9 * 512, 6 * 512, 9 * 1024, 6 * 1024, 0, kFill).pixels,
            expected.pixels);
  EXPECT_EQ(made(9, 6, rotateImageBilinear, src, 0, kFill).pixels, expected.pixels);
  EXPECT_THAT(
      made(2, 2, cropRotated, src, kInt32Max, kInt32Min, kInt32Max, kInt32Min, kInt32Min, kFill)
          .pixels,
      Each(kFill));
}

TEST(Rotate, AQuarterTurnRunsRowsDownTheSource) {
  const Image src = randomImage(10, 10);
  // Going down the output runs leftwards through the source, and going right runs downwards.
  // Output (0, 0) comes from (7, 3) and output (0, 5) from (2, 3).
  const Image expected = imageOf(4, 6, [&](int32_t x, int32_t y) { return src.at(7 - y, 3 + x); });
  EXPECT_EQ(made(4, 6, rotateImageBilinear, src, 1608, kFill).pixels, expected.pixels);
  EXPECT_EQ(made(4, 6, rotateImageNearest, src, 1608, kFill).pixels, expected.pixels);
  EXPECT_EQ(made(4, 6, cropRotatedScaled, src, 5120, 5120, 1024, 1608, kFill).pixels,
            expected.pixels);
  // The scale is output pixels per source pixel in 1/1024. Four columns at 2048 cover 2 source
  // pixels and two rows at 512 cover 4, which are the sizes 2048 and 4096 handed to cropRotated.
  EXPECT_EQ(made(4, 2, cropRotatedScaledXY, src, 5120, 5120, 2048, 512, 700, kFill).pixels,
            made(4, 2, cropRotated, src, 5120, 5120, 2048, 4096, 700, kFill).pixels);
}

// Gives the crop exactly the block that cropPyramidSize() asks for, so each test using it also
// checks that this much is enough.
Image cropped(int32_t width, int32_t height, const Image& src, const RotatedRect& rect) {
  std::vector<uint8_t> pyramid(cropPyramidSize(src.width, src.height));
  Image dst(width, height);
  cropRotatedRect(pyramid, planeOf(dst), planeOf(src), rect);
  return dst;
}

TEST(CropRotatedRect, SamplesTheRightPlaceAtEverySizeAndRotation) {
  // Filtering leaves a ramp as it is, so each pixel tells where it was taken.
  const auto ramp = [](double x, double y) { return 0.5 * x + 0.3 * y; };
  // The ramp peaks near 240, so it never leaves the range of a byte. Adding 0.5 rounds it to the
  // nearest grey.
  const Image src =
      imageOf(301, 299, [&](int32_t x, int32_t y) { return ramp(x + 0.5, y + 0.5) + 0.5; });
  // The output is 16 wide, so 32 is exactly a two to one reduction and 33 just beyond it. A size
  // of 0 takes all pixels from the centre.
  for (const float size : {0.0f, 10.0f, 32.0f, 33.0f, 100.0f, 190.0f}) {
    for (const float rotation : {0.0f, 0.6f, -2.0f, 3.1415927f}) {
      const Image dst =
          cropped(16, 8, src, {160 / 301.0f, 140 / 299.0f, size / 301, size / 2 / 299, rotation});
      // The outermost pixels can fall off the halved crop, which has only a pixel to spare.
      const Image expected = imageOf(14, 6, [&](int32_t column, int32_t row) {
        // Column 0 here is column 1 of the output, whose middle lies at 7.5, so the distance from
        // the middle is column - 6.5. One output pixel spans size / 16 source pixels in both
        // directions.
        const double across = (column - 6.5) * size / 16;
        const double down = (row - 2.5) * size / 16;
        return ramp(160 + std::cos(rotation) * across + std::sin(rotation) * down,
                    140 - std::sin(rotation) * across + std::cos(rotation) * down);
      });
      EXPECT_THAT(dst.cut(1, 1, 14, 6), Pointwise(testing::DoubleNear(2), expected.pixels))
          << size << " " << rotation;
    }
  }
}

TEST(CropRotatedRect, HalvesSoThatNoPixelIsSkipped) {
  // The crop is 128 pixels wide for 8 output pixels, 16 each, and every block of 16 holds two
  // lines: 2 * 240 / 16 = 30. Sampling the source directly would hit or miss the lines.
  const Image lines = imageOf(256, 256, [](int32_t x, int32_t) { return x % 8 == 0 ? 240 : 0; });
  EXPECT_THAT(cropped(8, 8, lines, {0.5f, 0.5f, 0.5f, 0.5f, 0}).pixels, Each(30));
}

TEST(CropRotatedRect, WhatIsOutsideOrNotFiniteIsGrey) {
  constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const Image src(64, 64, 20);
  // The crop is centred on the right edge, so its left half shows the image and its right half the
  // grey 127.
  EXPECT_THAT(cropped(4, 1, src, {1, 0.5f, 1, 0.5f, 0}).pixels, ElementsAre(20, 20, 127, 127));
  const RotatedRect nowhere[] = {{3, 0.5f, 1, 1, 0},
                                 {0.5f, 3, 1, 1, 0},
                                 {-3, 0.5f, 1, 1, 0},
                                 {1e30f, 0.5f, 0.1f, 1, 0},
                                 {0.5f, 0.5f, 1e36f, 1e36f, 0},
                                 {0.5f, 0.5f, kInfinity, 1, 0},
                                 {kNan, 0.5f, 0.1f, 0.1f, 0},
                                 {0.5f, 0.5f, 0.1f, 0.1f, kNan}};
  for (const RotatedRect& rect : nowhere) {
    EXPECT_THAT(cropped(4, 4, src, rect).pixels, Each(127)) << &rect - nowhere;
  }
  // One pixel wide, and never narrow enough to stop halving.
  EXPECT_THAT(cropped(1, 1, src, {0.5f, 0.5f, 1000, 1, 0}).pixels, Each(127));
}

// The first two levels take 11034 of the 11280 bytes, so the third no longer fits. The crop must
// then come out as it does with a block of 33825 bytes, where there is room for all of them.
TEST(CropRotatedRect, LevelsThatOutgrowThePyramidChangeNoPixel) {
  // 1025 x 33 needs 8721 + 2313 + 645 + 195 bytes for its levels, and has 11280.
  const Image src = randomImage(1025, 33);
  const RotatedRect rect = {0.5f, 0.5f, 1, 0.2f, 0};
  std::vector<uint8_t> ample(1025 * 33);
  Image expected(40, 2);
  cropRotatedRect(ample, planeOf(expected), planeOf(src), rect);
  EXPECT_EQ(cropped(40, 2, src, rect).pixels, expected.pixels);
  // Here not even the first level fits.
  EXPECT_THAT(cropped(4, 1, Image(99, 1, 20), rect).pixels, Each(127));
}

// `size` must be a power of two and the block must lie inside the image. Each level rounds down
// before the next one uses it, as a pyramid built from its own smaller blocks does, so the result
// is not simply the sum divided by the area.
int blockMean(const Image& src, int32_t x, int32_t y, int32_t size) {
  if (size == 1) {
    return src.at(x, y);
  }
  const int32_t half = size / 2;
  return (blockMean(src, x, y, half) + blockMean(src, x + half, y, half) +
          blockMean(src, x, y + half, half) + blockMean(src, x + half, y + half, half)) /
         4;
}

TEST(FeatureImage, HoldsTheMeanOfEveryBlockThatFits) {
  for (const auto& [width, height] : {std::pair(13, 10), {9, 7}, {5, 1}, {1, 9}}) {
    const Image src = randomImage(width, height);
    const Image expected = imageOf(4 * width, height, [&](int32_t byte, int32_t y) {
      // Each pixel has four bytes, for blocks of 1, 2, 4 and 8 pixels a side with their top left
      // corner there. Byte 7, for example, belongs to pixel 1 and a block of 8. Where the block
      // does not fit, the old byte must stay.
      const int32_t size = 1 << byte % 4;
      const bool fits = byte / 4 + size <= src.width && y + size <= src.height;
      return fits ? blockMean(src, byte / 4, y, size) : kFill;
    });
    Image features(4 * width, height, kFill, 2);
    buildFeatureImage(planeOf(src), features.pixels.data(), features.stride, width);
    EXPECT_EQ(features.cut(0, 0, 4 * width, height), expected.pixels);
  }
}

TEST(FeatureImage, RefreshesOneColumnOfEachPlane) {
  const Image src(10, 8, 255);
  Image features(4 * 10, 8, 4);
  buildFeatureImage(planeOf(src), features.pixels.data(), features.stride, 1);
  std::vector<uint8_t> expected(4 * 10, 4);
  // Only the rightmost block of each size is renewed, from one new half and one old half. At size
  // 2 that is (255 + 4 + 255 + 4) / 4 = 129, at size 4 (4 + 129) * 2 / 4 = 66, and at size 8 (4 +
  // 66) * 2 / 4 = 35.
  expected[4 * 9] = 255;
  expected[4 * 8 + 1] = 129;
  expected[4 * 6 + 2] = 66;
  expected[4 * 2 + 3] = 35;
  EXPECT_EQ(features.cut(0, 0, 4 * 10, 1), expected);
}

}  // namespace
}  // namespace qev::face::test
