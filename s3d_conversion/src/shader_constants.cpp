// The precision and the order of every operation here decide the last bits of the picture.

#include "src/shader_constants.h"

#include <algorithm>
#include <cmath>

namespace qev::s3d {
namespace {

// The eye separation and the shift are lengths in centimetres, the unit of the display's size.
struct Preset {
  float gain;
  float gamma;
  float eyeSeparation;
  float angleDegrees;
  float shift;  // of each eye's picture
};

// In the order of the modes, since applyPreset() takes the distance from kModePreset1 as the
// index. Only the first preset leaves the pictures unshifted.
constexpr std::array<Preset, 4> kPresets = {{
    {.gain = 0.5f, .gamma = 1.0f, .eyeSeparation = 6.5f, .angleDegrees = 0, .shift = 0},
    {.gain = 0.8f, .gamma = 0.9f, .eyeSeparation = 6.5f, .angleDegrees = 0, .shift = 0.318f},
    {.gain = 0.9f, .gamma = 0.8f, .eyeSeparation = 9.5f, .angleDegrees = 0, .shift = 0.318f},
    {.gain = 1.0f, .gamma = 0.7f, .eyeSeparation = 13.5f, .angleDegrees = 0, .shift = 0.318f},
}};

// A camera at (0, 0, 1) that looks at the origin, with a frustum from -1 to 1 on its near plane at
// 1, and its far plane at 100. The quad lies on the near plane and fills it.
constexpr Matrix4x4 kModelViewProjection = {{
    {1, 0, 0, 0},
    {0, 1, 0, 0},
    {0, 0, -101.0f / 99.0f, -1},
    {0, 0, -1, 1},
}};

constexpr float kMaxLuminanceOffset = 0.15625f;

// Both roundings truncate towards zero, so a negative shift comes out smaller than a positive one.
float toWholePixels(const ViewSettings& view, float length) {
  // On a display 100 cm wide with 1920 pixels, 0.318 cm is 6.1 pixels and gives 6, while -0.318 cm
  // gives -5.
  return std::trunc(length * view.outputWidth / view.displayWidth + 0.5f);
}

// Adding 3 before the integer division rounds positive values up: 6 and 8 both give 8. A value of
// -5 becomes -2 and then 0.
int32_t roundUpToFourPixels(float pixels) { return static_cast<int32_t>(pixels + 3.0f) / 4 * 4; }

float pictureDistance(const ViewSettings& view) { return view.viewingDistance + view.pictureDepth; }

// The mode must be one of the four presets, as the table is indexed unchecked. The display's
// geometry must be there already, because the shift is converted to pixels with it.
void applyPreset(ViewSettings* view, uint32_t mode) {
  const Preset& preset = kPresets[mode - kModePreset1];
  view->gain = preset.gain;
  view->gamma = preset.gamma;
  view->eyeSeparation = preset.eyeSeparation;
  view->angleDegrees = preset.angleDegrees;
  view->marginPixels = 0;
  view->shiftPixels = toWholePixels(*view, preset.shift);
}

void applyMode(ViewSettings* view, const QevS3dConversionParam& param) {
  switch (param.mode) {
    case kModePreset1:
      return applyPresetMode1(view);
    case kModePreset3:
      return applyPresetMode3(view);
    case kModePreset4:
      return applyPresetMode4(view);
    case kModeCustom:
      return applyCustomMode(view, param);
    case kModePreset2:
    default:
      return applyPresetMode2(view);
  }
}

void fillProjection(ShaderConstants* constants, const ViewSettings& view) {
  const float distance = pictureDistance(view);
  const float eyeOffset = view.eyeSeparation * 0.5f;
  // Half the angle at which the two eyes meet on a point straight ahead at `distance`. The test
  // avoids a division by zero.
  const double convergence = distance != 0 ? std::atan(double{eyeOffset} / double{distance}) : 0.0;
  const double angle = convergence + degreesToRadians(view.angleDegrees);
  const auto tangent = static_cast<float>(std::tan(angle));
  const float secant = 1.0f / static_cast<float>(std::cos(angle));

  // When no extra angle is added, `distance * secant` is the straight line from one eye to that
  // point, slightly longer than `distance` itself.
  constants->coef2 = distance * secant / view.distanceRatio;
  // The difference is not quite `pictureDepth`, as `distance` has been rounded.
  constants->coef3 = (distance - view.viewingDistance) * (eyeOffset * secant) / view.distanceRatio;
  constants->coef4 = tangent;
  constants->coef5 = view.viewingDistance + tangent * eyeOffset;
}

// The margin lies at both sides, and the shift widens the one that the picture moves away from.
void fillSpan(ShaderConstants* constants, const ViewSettings& view, Eye eye) {
  const int32_t leftShift = roundUpToFourPixels(view.shiftPixels);
  // The right eye negates the rounded value instead of rounding a negative one, so both eyes move
  // equally far: 6 pixels give 8 and -8, where rounding -6 would give 0.
  const int32_t shift = eye == Eye::kLeft ? leftShift : -leftShift;
  const int32_t margin = roundUpToFourPixels(view.marginPixels);
  constants->shift = static_cast<float>(shift);
  // For an output 1920 wide with no margin and a shift of 8, the left eye spans 0 to 1911 and the
  // right eye 8 to 1919.
  constants->sp_l = static_cast<float>(margin - std::min(shift, 0));
  constants->sp_r = (view.outputWidth - 1.0f) - static_cast<float>(margin + std::max(shift, 0));
}

}  // namespace

void computeShaderConstants(ShaderConstants* constants, Eye eye, const QevS3dConversionInput& input,
                            const QevS3dConversionParam& param,
                            const QevS3dConversionOutput& output) {
  // The order matters: the modes convert lengths with the display's geometry, and the constants
  // are derived from both.
  ViewSettings view = {};
  computeDisplayGeometry(&view, input, param, output);
  applyMode(&view, param);
  fillShaderConstants(constants, view, eye);
}

void fillShaderConstants(ShaderConstants* constants, const ViewSettings& view, Eye eye) {
  const float side = eye == Eye::kLeft ? 1.0f : -1.0f;
  const float pixelWidth = view.displayWidth / view.outputWidth;
  // The display's left edge measured from its centre, then the width of one output pixel, both in
  // centimetres and mirrored for the right eye. The widths of output and display are divisors here
  // and must not be 0.
  constants->coef0 = side * (view.displayWidth * -0.5f);
  constants->coef1 = side * pixelWidth;
  // The output width cancels out, which leaves input pixels per centimetre of display: 1920 over
  // 100 cm is 19.2.
  constants->coef6 = side * (view.inputWidth / view.outputWidth / pixelWidth);
  constants->lr = side;
  fillProjection(constants, view);
  fillSpan(constants, view, eye);
  constants->gain = view.gain;
  constants->gamma = view.gamma;
  constants->disp_th = kMaxLuminanceOffset;
  constants->tex_w = view.inputWidth;
  constants->tex_h = view.inputHeight;
}

// Applied to a quad corner (x, y, 0, 1), the matrix gives (x, y, -1, 1), so the corners keep their
// place.
void computeMvpMatrix(Matrix4x4* destination) { copyMatrix4x4(destination, kModelViewProjection); }

void computeDisplaySize(ViewSettings* view, float screenSizeInch) {
  constexpr double kCentimetresPerInch = 2.54;
  constexpr float kWidthPerDiagonal = 0.87157553f;   // 16 / sqrt(337)
  constexpr float kHeightPerDiagonal = 0.49026126f;  // 9 / sqrt(337)
  // A 50 inch screen has a diagonal of 127 cm, which makes it about 110.7 cm wide and 62.3 cm
  // high. A 16:9 shape is assumed whatever the output's size.
  const auto diagonal = static_cast<float>(screenSizeInch * kCentimetresPerInch);
  view->displayWidth = diagonal * kWidthPerDiagonal;
  view->displayHeight = diagonal * kHeightPerDiagonal;
}

void computeDisplayGeometry(ViewSettings* view, const QevS3dConversionInput& input,
                            const QevS3dConversionParam& param,
                            const QevS3dConversionOutput& output) {
  constexpr float kPictureHeightsToViewer = 3.0f;
  computeDisplaySize(view, param.screenSizeInch);
  view->viewingDistance = view->displayHeight * kPictureHeightsToViewer;
  // The far side of the circle through the viewer and the screen's two edges.
  const double width = view->displayWidth;
  // By the rule of intersecting chords, viewing distance times depth equals half the width
  // squared. For 50 inches that is 110.7 squared over 4 * 186.8, or about 16.4 cm behind the
  // screen.
  view->pictureDepth = static_cast<float>(width * width / double{view->viewingDistance * 4.0f});
  view->distanceRatio = pictureDistance(*view) / view->viewingDistance;
  view->inputWidth = static_cast<float>(input.width);
  view->inputHeight = static_cast<float>(input.height);
  // The right and bottom edges are exclusive, so 0 to 1920 is 1920 pixels and fillSpan() takes
  // 1919 as the last column.
  view->outputWidth = static_cast<float>(output.right - output.left);
  view->outputHeight = static_cast<float>(output.bottom - output.top);
}

void applyPresetMode1(ViewSettings* view) { applyPreset(view, kModePreset1); }
void applyPresetMode2(ViewSettings* view) { applyPreset(view, kModePreset2); }
void applyPresetMode3(ViewSettings* view) { applyPreset(view, kModePreset3); }
void applyPresetMode4(ViewSettings* view) { applyPreset(view, kModePreset4); }

void applyCustomMode(ViewSettings* view, const QevS3dConversionParam& param) {
  constexpr float kGammaPerReduction = -0.1f;
  view->gain = param.customGain;
  // Each unit of reduction takes a tenth off a gamma of 1, so 3 gives about 0.7.
  view->gamma = param.customGammaReduction * kGammaPerReduction + 1.0f;
  // Similar triangles, solved for the eyes: customScale is how far apart their lines of sight to a
  // point at pictureDepth cross the screen. On a 50 inch screen, 0.5 cm needs eyes about 6.2 cm
  // apart.
  view->eyeSeparation = pictureDistance(*view) * param.customScale / view->pictureDepth;
  view->angleDegrees = param.customAngle;
  view->marginPixels = static_cast<float>(static_cast<int32_t>(param.customMarginPixels));
  view->shiftPixels = computeCustomShift(*view, param.customShift);
}

// Each eye takes half of it.
float computeCustomShift(const ViewSettings& view, float customShift) {
  // Halving comes before the rounding, so a custom shift of 0.636 cm moves each eye as far as a
  // preset's 0.318.
  return toWholePixels(view, 0.5f * customShift);
}

double degreesToRadians(double degrees) {
  // A more exact value of pi could change the last bits of the angle, and with them the constants
  // derived from it.
  constexpr double kPiToTenPlaces = 3.1415926536;
  return degrees / 180.0 * kPiToTenPlaces;
}

Vector4 loadVector4(const float* source) { return {source[0], source[1], source[2], source[3]}; }

void copyMatrix4x4(Matrix4x4* destination, const Matrix4x4& source) {
  for (size_t row = 0; row < source.size(); ++row) {
    (*destination)[row] = loadVector4(source[row].data());
  }
}

}  // namespace qev::s3d
