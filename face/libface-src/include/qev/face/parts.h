// The parts of one face: the four main points that every further analysis starts from, or 55.
//
//   std::vector<uint8_t> work(facePartsWorkSize(width, height, stride, model));
//   FacePartPoint points[kMainPartCount];
//   faceDetectParts(pixels, width, height, stride, model, 1, 1, &face, points, kMainPartCount,
//                   &count, work.data(), work.size());
//   if (std::ranges::count(points, kPartNone, &FacePartPoint::type) == 0) { ... }
//
// The face is cut once into a small window, turned upright by its roll, and each part is looked for
// in its own region of that window, every `stepX` and `stepY` pixels (1 to the image's width and
// height). All three detections take a "PART" or an "ALLP" model.
//
// Each part has its own slot in `parts`. The slot of a part that was not found is all zeros, like
// the rest of `capacity`. A part that two of the model's records find keeps the later point.
// `count` is the number of slots filled, so never more than `capacity`: test the types, not the
// count, to see which parts were found. A face box without width or height has no parts.
//
// The detections check, in this order, and write nothing if they fail:
//   FACE_ERROR_INVALID_ARGUMENT  the image, a step, a null pointer, or too small a `capacity`
//   FACE_ERROR_INVALID_MODEL     either model
//   FACE_ERROR_WORK_MEMORY       the work memory
//   FACE_ERROR_OUT_OF_RANGE      the size of the face, or a pose that the model does not cover
// A model that enlarges a region beyond the size of its window can fail with
// FACE_ERROR_WORK_MEMORY however much is given. The queried size holds 64 matching windows for a
// part, of which half should stay free for merging them; each further 40 bytes hold one more.
#pragma once

#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

inline constexpr int32_t kMainPartCount = 4;
inline constexpr int32_t kAllPartCount = 55;

// faceDetectAllParts reports this plus the model's id of the part. In slot order, that gives the
// types 100 to 137 (the nose centre), 140 to 142, and 145 to 158.
inline constexpr uint32_t kAllPartsTypeBase = 99;

// Bytes of work memory for the first two detections with a "PART" model, and for the third with an
// "ALLP" model. 0 if the geometry is invalid, or the model is invalid or of the other kind.
QEV_EXPORT uint32_t facePartsWorkSize(int32_t width, int32_t height, int32_t stride,
                                      const void* model);
QEV_EXPORT uint32_t faceAllPartsWorkSize(int32_t width, int32_t height, int32_t stride,
                                         const void* model);

// The best match for each main part, in the order of their types. `capacity` is at least
// kMainPartCount.
QEV_EXPORT int32_t faceDetectParts(const uint8_t* pixels, int32_t width, int32_t height,
                                   int32_t stride, const void* partModel, int32_t stepX,
                                   int32_t stepY, const FaceRecord* face, FacePartPoint* parts,
                                   int32_t capacity, uint32_t* count, void* work, int32_t workSize);

// The best four that pass faceCheckParts together. If none do, the call succeeds with a count of 0.
// What the model finds of other parts is searched among the right eye's candidates but never
// stands in for it, so a model with many other parts, as an "ALLP" one has, can use up the search
// before four are found.
// With a null `checkModel`, it finds what faceDetectParts does.
QEV_EXPORT int32_t faceDetectPartsChecked(const uint8_t* pixels, int32_t width, int32_t height,
                                          int32_t stride, const void* partModel,
                                          const void* checkModel, int32_t stepX, int32_t stepY,
                                          const FaceRecord* face, FacePartPoint* parts,
                                          int32_t capacity, uint32_t* count, void* work,
                                          int32_t workSize);

// `capacity` is at least kAllPartCount. `shapeModel` is null or an "ALLP" model of format "SHP3",
// which is never written. If at least 44 parts are found and it covers the face's yaw, they are
// replaced by all 55 of the nearest plausible shape, each with a score of -1.
QEV_EXPORT int32_t faceDetectAllParts(const uint8_t* pixels, int32_t width, int32_t height,
                                      int32_t stride, const void* partModel, const void* shapeModel,
                                      int32_t stepX, int32_t stepY, const FaceRecord* face,
                                      FacePartPoint* parts, int32_t capacity, uint32_t* count,
                                      void* work, int32_t workSize);

// Writes 1 if the four main points are plausible for the face's angles, else 0. `checkModel` is a
// "PART" model of format "CHK1", "CHK2" or "CHK3". Checks, in this order:
//   FACE_ERROR_INVALID_POINTS    `pointCount` is not 4
//   FACE_ERROR_INVALID_ARGUMENT  a null pointer
//   FACE_ERROR_INVALID_MODEL     the model
//   FACE_ERROR_OUT_OF_RANGE      the size of the face, or a point
//   FACE_ERROR_INVALID_POINTS    a type is missing
QEV_EXPORT int32_t faceCheckParts(const FaceRecord* face, const FacePartPoint* points,
                                  int32_t pointCount, const void* checkModel, uint8_t* plausible);

}  // namespace qev::face
