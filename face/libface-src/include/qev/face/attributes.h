// Attributes of one face, with an "ATTR" model.
//
//   std::vector<uint8_t> work(faceAttributesWorkSize(width, height, stride, model));
//   FaceAttribute attributes[kMaxAttributeCount];
//   faceEstimateAttributes(pixels, width, height, stride, model, &face, points, 4, attributes,
//                          kMaxAttributeCount, &count, work.data(), work.size());
#pragma once

#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

inline constexpr int32_t kMaxAttributeCount = 8;

// Values of FaceAttribute::id.
inline constexpr uint32_t kAttributeOther = 0;  // one of the model's that has no id here
inline constexpr uint32_t kAttributeSmile = 1;
inline constexpr uint32_t kAttributeRightEyeOpen = 2;
inline constexpr uint32_t kAttributeLeftEyeOpen = 3;
inline constexpr uint32_t kAttributeGender = 4;
inline constexpr uint32_t kAttributeAdult = 5;
inline constexpr uint32_t kAttributeBaby = 6;
inline constexpr uint32_t kAttributeElder = 7;
inline constexpr uint32_t kAttributeGlasses = 8;
inline constexpr uint32_t kAttributeGazeYaw = 9;
inline constexpr uint32_t kAttributeGazePitch = 10;

struct FaceAttribute {
  uint32_t id;
  float score;  // on a scale that the model sets
};
static_assert(sizeof(FaceAttribute) == 8);

// Bytes of work memory, or 0 if the geometry or the model is invalid.
QEV_EXPORT uint32_t faceAttributesWorkSize(int32_t width, int32_t height, int32_t stride,
                                           const void* model);

// Writes the attributes that the model has for the face's pose, in the model's order: at most
// `capacity`, and at most kMaxAttributeCount. Entries beyond `count` are left alone.
//
// Makes the checks of an analysis (see types.h). `capacity` is at least 1, and for a model of
// variant "ALL1" or "ALL3" at least kMaxAttributeCount.
QEV_EXPORT int32_t faceEstimateAttributes(const uint8_t* pixels, int32_t width, int32_t height,
                                          int32_t stride, const void* attrModel,
                                          const FaceRecord* face, const FacePartPoint* points,
                                          int32_t pointCount, FaceAttribute* attributes,
                                          int32_t capacity, uint32_t* count, void* work,
                                          int32_t workSize);

}  // namespace qev::face
