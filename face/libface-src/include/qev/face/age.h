// The age of one face, with an "AGET" model. One frame gives a range; many give a steadier age.
//
//   std::vector<uint8_t> work(faceAgeWorkSize(width, height, stride, model));
//   AgeDistribution distribution = {};
//   // For each frame:
//   uint8_t range[2];
//   faceEstimateAge(pixels, width, height, stride, model, &face, points, 4, range, work.data(),
//                   work.size());
//   faceAgeRangeToDistribution(range, &distribution, &age);
#pragma once

#include <cstdint>

#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

inline constexpr int32_t kAgeBinCount = 81;

// The mean of a series of estimates. Zero it to start one.
struct AgeDistribution {
  float bins[kAgeBinCount];  // the probability of each age from 0 to 80
  int32_t count;             // of the estimates in it
};
static_assert(sizeof(AgeDistribution) == 328);

// Bytes of work memory, or 0 if the geometry or the model is invalid.
QEV_EXPORT uint32_t faceAgeWorkSize(int32_t width, int32_t height, int32_t stride,
                                    const void* model);

// Writes two bytes to `ageRange`: the upper age first, then the lower. Makes the checks of an
// analysis (see types.h).
QEV_EXPORT int32_t faceEstimateAge(const uint8_t* pixels, int32_t width, int32_t height,
                                   int32_t stride, const void* ageModel, const FaceRecord* face,
                                   const FacePartPoint* points, int32_t pointCount,
                                   uint8_t* ageRange, void* work, int32_t workSize);

// Adds a bell curve over the range, in either order, to the mean, and writes the likeliest age so
// far, or 0 while there is none. A range of one single age adds nothing.
// FACE_ERROR_INVALID_ARGUMENT for a null pointer.
QEV_EXPORT int32_t faceAgeRangeToDistribution(const uint8_t* ageRange,
                                              AgeDistribution* distribution, uint32_t* age);

}  // namespace qev::face
