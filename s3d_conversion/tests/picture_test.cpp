// What arrives in the targets when the software GPU runs the library's packets and programs.

#include <cmath>
#include <string>

#include "conversion_test.h"
#include "reference.h"
#include "surfaces.h"

namespace qev::s3d::test {
namespace {

using enum gpu::TileMode;

// One step of an 8-bit channel. The float target is held to the same tolerance.
constexpr double kOneStep = 1.0 / 255;

// Three bands: noise, smooth colour, and hard edges beside white and beside black. Only the last
// drives the luminance to its limits.
Color paintTestCard(int x, int y) {
  // Repeatable hash noise: the unsigned products wrap, and the top eight bits divided by 255 give
  // one of 256 values from 0 to 1.
  const auto noise = [&](uint32_t channel) {
    const uint32_t mixed = (x * 7919u + y * 104729u + channel * 1299709u) * 2654435761u;
    return ((mixed ^ mixed >> 15) * 2246822519u >> 24) / 255.0;
  };
  // Each band is 20 rows high, so rows 0 to 19 are noise, 20 to 39 smooth and 40 to 59 edges. Row
  // 60 starts again with noise.
  switch (y / 20 % 3) {
    case 0:
      return {noise(0), noise(1), noise(2), noise(3)};
    case 1:
      // Red climbs from 0 to 1 over 200 columns, then drops back. Alpha is 0 here while the
      // reference always expects 1, so an alpha copied from the input would show.
      return {x % 200 / 199.0, 0.5 + 0.5 * std::sin(x * 0.11 + y * 0.07), y % 20 / 19.0, 0};
    default:
      // The stripes are 1 to 5 pixels wide, depending on the row. In row 42, y % 5 is 2, so
      // columns 0 to 2 are white and 3 to 5 dark.
      return x / (1 + y % 5) % 2 == 0 ? Color{1, 1, 1, 1} : Color{0, 0.02, 0.1, 1};
  }
}

// 0.4 is exactly 102 of 255, so an 8-bit format holds this grey without rounding.
Color paintGrey(int, int) { return {0.4, 0.4, 0.4, 0}; }

// Of the part of `area` that lies within the target. Everything else must be untouched.
void expectReferencePicture(const Target& target, const Rectangle& area, bool isLeft,
                            const InputPicture& picture, const QevS3dConversionParam& param) {
  // The reference gets the size of the whole rectangle, even where it leaves the target, because
  // the picture is scaled to the rectangle and only then cut off.
  const ReferenceEye reference(isLeft, picture.image(), param, area.right - area.left,
                               area.bottom - area.top);
  // A rectangle from 60 to 400 on a target 240 wide is compared in columns 60 to 239. One that
  // starts at column 250 ends up with its right edge left of its left one; the loops then do
  // nothing, and the whole target has to be untouched.
  const Rectangle drawn = {area.left, area.top, std::min(area.right, target.whole().right),
                           std::min(area.bottom, target.whole().bottom)};
  for (uint32_t y = drawn.top; y < drawn.bottom; ++y) {
    for (uint32_t x = drawn.left; x < drawn.right; ++x) {
      const Color expected = reference.pixel(x - area.left, y - area.top);
      const Color actual = target.pixel(x, y);
      for (size_t channel = 0; channel < actual.size(); ++channel) {
        // Written as a negated comparison so that a NaN from a float target fails too. FAIL()
        // returns from the function, so only the first wrong pixel is reported and the check below
        // is skipped.
        if (!(std::abs(actual[channel] - expected[channel]) <= kOneStep)) {
          FAIL() << (isLeft ? "left" : "right") << " eye, (" << x << ", " << y << "), channel "
                 << channel << ": " << actual[channel] << " instead of " << expected[channel];
        }
      }
    }
  }
  EXPECT_TRUE(target.isUntouchedOutside(drawn));
}

// One run of the Picture test. The name becomes part of the test's name, so it has to be unique
// and free of spaces and punctuation.
struct Case {
  std::string name;
  QevS3dConversionParam param;
  Layout input = {};
  Layout target = {};
  std::optional<Rectangle> area = {};  // the whole target by default
};

// A custom mode is: the screen, scale, angle, gain, gamma reduction, shift and margin.
const Case kCases[] = {
    {"Mode1", preset(1)},
    {"Mode2Bgra", preset(2, 10), {kFormatB8G8R8A8}, {kFormatB8G8R8A8}},
    {"Mode3From565ToFloat", preset(3, 24), {kFormatR5G6B5}, {kFormatR16G16B16A16Float}},
    {"Mode4From1555Enlarged", preset(4, 15), {kFormatB5G5R5A1}, {kFormatB8G8R8A8, 321, 203}},
    {"Mode4From555Reduced", preset(4, 1000), {kFormatB5G5R5X1, 401, 251}},
    {"CustomFrom4444", {255, 32, 1.5f, 3, 2.5f, 3, 4, 9}, {kFormatR4G4B4A4}},
    {"CustomCrossedFrom444", {255, 12, 0.5f, 20, 5, 0, -5, 0}, {kFormatB4G4R4X4}},
    {"CustomWithoutEffect", {255, 55, 0, 0, 0, 5, 0, 0}},
    {"OddPitches",
     preset(2),
     {kFormatR5G6B5, 243, 181, kLinearGeneral, 247},
     {kFormatR8G8B8A8, 243, 181, kLinearGeneral, 264}},
    {"Tiled",
     preset(3),
     {kFormatR8G8B8A8, 256, 180, kThin2d},
     {kFormatB8G8R8A8, 256, 180, kDisplay2d}},
    {"HalfWidthRectangle", preset(2, 10), {}, {}, Rectangle{101, 33, 221, 150}},
    {"RectangleBeyondTarget", preset(2), {}, {}, Rectangle{60, 50, 400, 300}},
    {"RectangleOutsideTarget", preset(2), {}, {}, Rectangle{250, 10, 1920, 1080}},
};

class Picture : public ConversionTest, public testing::WithParamInterface<Case> {};

// Both eyes are drawn by a single call into targets of the same layout, which is why the left
// target's size can stand for both.
TEST_P(Picture, MatchesTheReferenceInBothEyes) {
  const Case& test = GetParam();
  const InputPicture picture(test.input, paintTestCard);
  const Target left(test.target);
  const Target right(test.target);
  const Rectangle area = test.area.value_or(left.whole());
  const QevS3dConversionOutput leftOutput = left.output(area);
  const QevS3dConversionOutput rightOutput = right.output(area);

  // The targets may be read only after this has waited for the GPU.
  convertAndWait(picture.input(), test.param, &leftOutput, &rightOutput);

  expectReferencePicture(left, area, /*isLeft=*/true, picture, test.param);
  expectReferencePicture(right, area, /*isLeft=*/false, picture, test.param);
}

INSTANTIATE_TEST_SUITE_P(, Picture, testing::ValuesIn(kCases),
                         [](const auto& info) { return info.param.name; });

// A letter for each pixel of a row: black, the grey of paintGrey(), or something else.
std::string describeRow(const Target& target, uint32_t y) {
  std::string row;
  for (uint32_t x = 0; x < target.whole().right; ++x) {
    const Color color = target.pixel(x, y);
    // Exact comparison works because pixel() also divides the stored integer by 255.0. A single
    // step off, such as 103, already gives a question mark, and so does an alpha other than 1.
    const bool isGrey = color == Color{102 / 255.0, 102 / 255.0, 102 / 255.0, 1};
    row += color == Color{0, 0, 0, 1} ? 'b' : isGrey ? 'g' : '?';
  }
  return row;
}

TEST_F(ConversionTest, GreyStaysGreyBetweenTheBlackBars) {
  const InputPicture picture({}, paintGrey);
  const Target left;
  const Target right;
  const QevS3dConversionOutput leftOutput = left.output(left.whole());
  const QevS3dConversionOutput rightOutput = right.output(right.whole());
  // The screen is 44.3 cm wide, so 2 cm are 11 pixels, which become 12. The margin becomes 8. With
  // the highest gain and the lowest gamma, any noise in the difference of equal samples would show.
  const QevS3dConversionParam param = {255, 20, 0.5f, 0, 5, 5, 4, 5};

  convertAndWait(picture.input(), param, &leftOutput, &rightOutput);

  // What describeRow() should return for a row of 240 pixels.
  const auto bars = [](size_t atLeft, size_t atRight) {
    return std::string(atLeft, 'b') + std::string(240 - atLeft - atRight, 'g') +
           std::string(atRight, 'b');
  };
  for (const uint32_t y : {1, 90, 178}) {
    // The left eye's shift is positive and adds its 12 columns to the margin at the right: 8 and 8
    // + 12 = 20. The right eye's bars are the mirror image.
    EXPECT_EQ(describeRow(left, y), bars(8, 20));
    EXPECT_EQ(describeRow(right, y), bars(20, 8));
  }
}

// Each eye is first drawn by itself as a model. Then both eyes and a third, different conversion
// are queued before the GPU may run any of them. If a later eye or call overwrote data that
// earlier work still has to read, the bytes would differ from the models.
TEST_F(ConversionTest, WorkInFlightIsNotChangedByLaterEyesOrCalls) {
  const InputPicture picture({}, paintTestCard);
  const QevS3dConversionParam param = preset(3);
  const Rectangle wide = {0, 0, 240, 40};
  const Rectangle narrow = {0, 0, 100, 40};
  const Target leftAlone, rightAlone, left, right, later;
  const std::array outputs = {leftAlone.output(wide), rightAlone.output(narrow), left.output(wide),
                              right.output(narrow), later.output({0, 0, 17, 40})};
  // A null output leaves that eye out of the conversion.
  convertAndWait(picture.input(), param, &outputs[0], nullptr);
  convertAndWait(picture.input(), param, nullptr, &outputs[1]);

  // The second call needs work memory of its own, since the first call's is still in use while the
  // GPU is paused.
  const CallerMemory laterWork = CallerMemory::forWork();
  const QevS3dConversionParam laterParam = preset(1);
  {
    // Lives until the end of the block, so both calls return before any of their work runs.
    // finishGpuWork() has to stay outside the block.
    const host::GpuPause pause;
    EXPECT_EQ(qevS3dConversionConvert(handle_, &work_.record(), &picture.input(), &param,
                                      &outputs[2], &outputs[3]),
              0u);
    EXPECT_EQ(qevS3dConversionConvert(handle_, &laterWork.record(), &picture.input(), &laterParam,
                                      &outputs[4], nullptr),
              0u);
  }
  finishGpuWork();

  // Ties a model to the reference, so that equal bytes below cannot merely mean two equally wrong
  // pictures.
  expectReferencePicture(rightAlone, narrow, /*isLeft=*/false, picture, param);
  EXPECT_TRUE(left.bytes() == leftAlone.bytes());
  EXPECT_TRUE(right.bytes() == rightAlone.bytes());
}

// The newer instance is destroyed, but its memory stays allocated and filled to the end of the
// test. With the older instance's data zeroed, a correct picture can only come from the newer
// memory.
TEST_F(ConversionTest, DrawsFromTheMemoryOfTheInstanceCreatedLast) {
  const CallerMemory newer = CallerMemory::forInstance();
  QevS3dConversionHandle newerHandle = 0;
  ASSERT_EQ(qevS3dConversionCreate(&newer.record(), &newerHandle), 0u);
  ASSERT_EQ(qevS3dConversionDestroy(newerHandle), 0u);
  // All of the older instance but its record.
  std::fill_n(static_cast<std::byte*>(instance_.record().cpuMemory), 768, std::byte{0});
  // The first 176 bytes are kept.
  std::fill_n(static_cast<std::byte*>(instance_.record().gpuMemory) + 176, 1536, std::byte{0});

  const InputPicture picture({}, paintTestCard);
  const Target target;
  const Rectangle area = {0, 0, 60, 40};
  const QevS3dConversionOutput output = target.output(area);
  convertAndWait(picture.input(), preset(2), &output, nullptr);
  expectReferencePicture(target, area, /*isLeft=*/true, picture, preset(2));
}

}  // namespace
}  // namespace qev::s3d::test
