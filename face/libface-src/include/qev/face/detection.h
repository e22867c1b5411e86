// Face detection, with a "FACE" model.
//
//   std::vector<uint8_t> work(faceDetectWorkSize(width, height, stride, model));
//   FaceDetectParam param;
//   faceGetDefaultDetectParam(&param);
//   faceDetectWithParam(pixels, width, height, stride, model, &param, faces, capacity, &count,
//                       work.data(), work.size());
//   // On later frames, faceDetectAroundFaces follows those faces for a fraction of the cost.
//
// The model looks at the image through a window of fixed size, and the image is shrunk step by
// step to find larger faces. A scale is the factor of that shrinking: 1 finds faces of the
// window's own size, 0.5 faces of twice that size.
//
// The three detections write at most `capacity` faces to `out`, best first, and their number to
// `count`. They check, in this order, and write nothing if they fail:
//   FACE_ERROR_INVALID_ARGUMENT  the image, a parameter, a null pointer, or `capacity` below 1
//   FACE_ERROR_INVALID_MODEL     the model
//   FACE_ERROR_WORK_MEMORY       the work memory
// A scan keeps 256 matching windows and silently drops further ones. The queried work size holds
// 256 candidate faces, and each further 56 bytes hold one more.
#pragma once

#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

// Stabilisation modes: how the many windows that match one face become one record.
inline constexpr uint32_t kDetectModeMerge = 0;        // their weighted mean
inline constexpr uint32_t kDetectModeLocalSearch = 1;  // the mean of a finer search around the best
inline constexpr uint32_t kDetectModeBestWindow = 2;   // the best of them

struct FaceDetectParam {
  uint32_t version;            // 2, or 1 without `largestFirst`; any other is read as 1
  uint32_t size;               // 56 for version 2, 52 for version 1
  float startScale;            // (0, 1]: the first scale
  float scaleFactor;           // [0, 1): from one scale to the next; 0 scans only the first
  float endScale;              // [0, 1]: the smallest scale
  int32_t startX;              // [0, width]: the first window column, at every scale
  int32_t startY;              // [0, height]: the first window row
  int32_t stepX;               // [1, width]: pixels between windows
  int32_t stepY;               // [1, height]
  float marginX;               // [0, 0.5]: how much of a window may lie outside the image,
  float marginY;               // up to 10 pixels
  float scoreThreshold;        // [0, 1]: faces that score less are dropped
  uint32_t stabilizationMode;  // a kDetectMode value
  uint32_t largestFirst;       // 1: start with the largest faces and stop soon after `capacity`
                               // (at most 256) are found; else 0
};
static_assert(sizeof(FaceDetectParam) == 56);

// Bytes of work memory for any of the three detections, or 0 if the geometry or the model is
// invalid or the size would exceed 0x7fffffff.
QEV_EXPORT uint32_t faceDetectWorkSize(int32_t width, int32_t height, int32_t stride,
                                       const void* model);

// Version 2, every scale from 1 down by 0.841, steps of 2, no margins, a threshold of 0.5 and
// kDetectModeLocalSearch. FACE_ERROR_INVALID_ARGUMENT if `out` is null.
QEV_EXPORT int32_t faceGetDefaultDetectParam(FaceDetectParam* out);

// Searches the whole image.
QEV_EXPORT int32_t faceDetectWithParam(const uint8_t* pixels, int32_t width, int32_t height,
                                       int32_t stride, const void* faceModel,
                                       const FaceDetectParam* param, FaceRecord* out,
                                       int32_t capacity, uint32_t* count, void* work,
                                       int32_t workSize);

// The same, with the fields of FaceDetectParam as arguments; starts, margins and `largestFirst`
// are 0.
QEV_EXPORT int32_t faceDetect(const uint8_t* pixels, int32_t width, int32_t height, int32_t stride,
                              const void* faceModel, int32_t stepX, float startScale,
                              float scaleFactor, float endScale, float scoreThreshold,
                              int32_t stepY, uint32_t mode, FaceRecord* out, int32_t capacity,
                              uint32_t* count, void* work, int32_t workSize);

// Searches only near `previous` (at least one face), for faces of about their size, and merges as
// kDetectModeMerge does. Each region is `expandX` by `expandY` times its face (both at least 1),
// divided by `scaleFactor`; a `scaleFactor` of 0 searches at the face's own size alone. A previous
// face that is outside the image or not finite finds nothing. `out` may be `previous`.
QEV_EXPORT int32_t faceDetectAroundFaces(const uint8_t* pixels, int32_t width, int32_t height,
                                         int32_t stride, const void* faceModel, int32_t stepX,
                                         float scaleFactor, float expandX, float expandY,
                                         int32_t stepY, float scoreThreshold,
                                         const FaceRecord* previous, int32_t previousCount,
                                         FaceRecord* out, int32_t capacity, uint32_t* count,
                                         void* work, int32_t workSize);

}  // namespace qev::face
