// What the two GPU programs are told about one eye.
//
// The viewer sits three picture heights from a 16:9 display. The picture is taken to lie a little
// behind the screen, on a plane that each eye sees slightly turned, so each eye gets a projection
// of its own along the horizontal axis. All lengths are centimetres.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qev/s3d/conversion.h"

namespace qev::s3d {

enum class Eye : uint32_t { kLeft, kRight };

using Vector4 = std::array<float, 4>;
using Matrix4x4 = std::array<Vector4, 4>;  // rows

// The block "lvhShaderConstants", with its members' names as the programs have them.
struct ShaderConstants {
  // For output position p: x = coef0 + coef1 * p on the screen, mirrored for the right eye; the eye
  // sees x' = (coef2 * x + coef3) / (coef4 * x + coef5) there; that is texel coef6 * (x' - coef0).
  float coef0;
  float coef1;
  float coef2;
  float coef3;
  float coef4;
  float coef5;
  float coef6;
  float lr;     // 1 for the left eye, -1 for the right
  float sp_l;   // the first column that is not black
  float sp_r;   // the last
  float shift;  // in output pixels
  float gain;
  float gamma;
  float disp_th;  // the most that a pixel's luminance is offset
  float tex_w;
  float tex_h;
  Matrix4x4 mvp;
};
static_assert(sizeof(ShaderConstants) == 128 && offsetof(ShaderConstants, mvp) == 64);

// The working record from which the constants are filled.
struct ViewSettings {
  // From the display and the two pictures.
  float displayWidth;
  float displayHeight;
  float viewingDistance;
  float pictureDepth;   // how far the picture lies behind the screen
  float distanceRatio;  // the picture's distance over the screen's
  float inputWidth;
  float inputHeight;
  float outputWidth;
  float outputHeight;

  // From the mode.
  float gain;
  float gamma;
  float eyeSeparation;
  float angleDegrees;
  float marginPixels;
  float shiftPixels;
};

// Write all the constants but the matrix. The arguments must have passed the library's checks.
void computeShaderConstants(ShaderConstants* constants, Eye eye, const QevS3dConversionInput& input,
                            const QevS3dConversionParam& param,
                            const QevS3dConversionOutput& output);
void fillShaderConstants(ShaderConstants* constants, const ViewSettings& view, Eye eye);

void computeMvpMatrix(Matrix4x4* destination);

// ---- The steps of those ----

void computeDisplaySize(ViewSettings* view, float screenSizeInch);
void computeDisplayGeometry(ViewSettings* view, const QevS3dConversionInput& input,
                            const QevS3dConversionParam& param,
                            const QevS3dConversionOutput& output);

// These need the geometry.
void applyPresetMode1(ViewSettings* view);
void applyPresetMode2(ViewSettings* view);
void applyPresetMode3(ViewSettings* view);
void applyPresetMode4(ViewSettings* view);
void applyCustomMode(ViewSettings* view, const QevS3dConversionParam& param);
float computeCustomShift(const ViewSettings& view, float customShift);

double degreesToRadians(double degrees);
Vector4 loadVector4(const float* source);
void copyMatrix4x4(Matrix4x4* destination, const Matrix4x4& source);

}  // namespace qev::s3d
