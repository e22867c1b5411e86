// What every call of the face library shares.
//
// Images are 8-bit grey planes passed as (pixels, width, height, stride) and are only read.
// `pixels` is not null, 0 < width <= stride, height > 0, and stride * height is at most
// 0x7fffffff; anything else is FACE_ERROR_INVALID_ARGUMENT. NaN is outside every range.
//
// Models are the contents of model files, loaded by the game, at any alignment. The first call
// that sees one, a work-size query included, checks it and prepares it in place. So although it is
// passed as `const void*`, a model must be writable, and it must stay at its address from then on:
// a prepared model that was moved, or saved and loaded again, is refused. The memory must hold at
// least the size that the model's header states. A refused model is left as it was.
//
// Work memory comes last in each call, as (work, workSize). It needs no alignment and no
// initialisation, holds nothing of use afterwards, and may serve any later call. Each operation
// has a query for its size, which returns 0 for invalid arguments. The library allocates nothing.
//
// An analysis (attributes, age or a feature) takes a face and its four main points. It checks, in
// this order, and writes nothing if it fails:
//   FACE_ERROR_INVALID_ARGUMENT  the image, or a null face or points
//   FACE_ERROR_INVALID_POINTS    `pointCount` is not 4
//   FACE_ERROR_INVALID_ARGUMENT  the outputs
//   FACE_ERROR_INVALID_MODEL     the model
//   FACE_ERROR_WORK_MEMORY       the work memory
//   FACE_ERROR_OUT_OF_RANGE      the size of the face, or a point
//   FACE_ERROR_INVALID_POINTS    a type is missing
// It then aligns the face as its model says, and fails with FACE_ERROR_OUT_OF_RANGE if the model
// does not cover the pose, or FACE_ERROR_INVALID_MODEL if it names no known alignment. Alignments 5
// and 6 turn the face frontal with built-in depth maps. These are synthetic, so a model that was
// trained with other maps scores differently.
//
// Threads: the library has no state. Calls may overlap if each has its own work memory, except
// that the first use of a model must not overlap another use of that model.
#pragma once

#include <cstdint>

namespace qev::face {

// Work memory is null, or smaller than its query says.
inline constexpr int32_t FACE_ERROR_WORK_MEMORY = 0x808b0001;
// An invalid image, a null output, too small a capacity, or a parameter outside its range.
inline constexpr int32_t FACE_ERROR_INVALID_ARGUMENT = 0x808b0002;
// The model is null, of another kind or format, damaged, or was prepared at another address.
inline constexpr int32_t FACE_ERROR_INVALID_MODEL = 0x808b0003;
// The points are not exactly the four main points.
inline constexpr int32_t FACE_ERROR_INVALID_POINTS = 0x808b0004;
// A face's size, a point's position or a head pose is outside its range.
inline constexpr int32_t FACE_ERROR_OUT_OF_RANGE = 0x808b0005;
// The shape tracker rejected its fit.
inline constexpr int32_t FACE_ERROR_SHAPE_LOST = 0x808b0006;

// A face in an image. Calls that analyse one face want `width` and `height` in [0, 2].
struct FaceRecord {
  float x;  // the box, in fractions of the image's width and height
  float y;
  float width;
  float height;
  float roll;  // radians
  float pitch;
  float yaw;
  float score;  // confidence, 0 to 1
};
static_assert(sizeof(FaceRecord) == 32);

// Values of FacePartPoint::type. Right and left are the subject's: the right eye is on the left of
// the image.
inline constexpr uint32_t kPartNone = 0;
inline constexpr uint32_t kPartRightEye = 1;
inline constexpr uint32_t kPartLeftEye = 2;
inline constexpr uint32_t kPartNose = 3;
inline constexpr uint32_t kPartMouth = 4;

// A point of a face, placed relative to its FaceRecord. Calls that take "the four main points"
// want exactly one entry for each of the types above, in any order, with `x` and `y` in
// [-0.5, 1.5].
struct FacePartPoint {
  uint32_t type;
  float x;      // 0 at the left edge of the face box, 1 at its right edge
  float y;      // 0 at the top edge, 1 at the bottom edge
  float score;  // confidence, 0 to 1
};
static_assert(sizeof(FacePartPoint) == 16);

}  // namespace qev::face
