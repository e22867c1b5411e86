// Telling faces apart, with a "FEAT" model. A face becomes a feature, a short vector of bytes; the
// game keeps those of the people it knows in one array, and compares a new one with them all.
//
//   std::vector<uint8_t> work(faceFeaturePDM4WorkSize(width, height, stride, model));
//   int8_t registered[kPlayers][kFeatureStridePDM4];  // extracted earlier, in the same way
//   int8_t query[kFeatureStridePDM4];
//   faceExtractFeaturePDM4(pixels, width, height, stride, model, &face, points, 4, query,
//                          work.data(), work.size());
//   faceCompareFeaturePDM4(query, registered[0], kPlayers, model, &score, &player, nullptr);
//
// There are three methods, each with a model format of its name. Features can be compared only if
// they come from the same model.
//   RF03  sums of rectangles, compared block by block in a weighted vote
//   PDM4  sums of pixel comparisons, compared by their distance
//   SVM3  several PDM4 features and the face's attributes, compared by a trained machine
#pragma once

#include <cstdint>

#include "qev/face/attributes.h"
#include "qev/face/types.h"
#include "qev/platform/export.h"

namespace qev::face {

// How far apart registered features lie. The model sets the length of a feature, which is at most
// this; the bytes beyond it are neither written nor read.
inline constexpr int32_t kFeatureStrideRF03 = 4096;
inline constexpr int32_t kFeatureStridePDM4 = 256;
inline constexpr int32_t kFeatureStrideSVM3 = 1024;

// Bytes of work memory for an extraction, or 0 if the geometry or the model is invalid.
QEV_EXPORT uint32_t faceFeatureRF03WorkSize(int32_t width, int32_t height, int32_t stride,
                                            const void* model);
QEV_EXPORT uint32_t faceFeaturePDM4WorkSize(int32_t width, int32_t height, int32_t stride,
                                            const void* model);
QEV_EXPORT uint32_t faceFeatureSVM3WorkSize(int32_t width, int32_t height, int32_t stride,
                                            const void* model);

// The extractions make the checks of an analysis (see types.h), but if one fails, `feature` may
// have been written.
QEV_EXPORT int32_t faceExtractFeatureRF03(const uint8_t* pixels, int32_t width, int32_t height,
                                          int32_t stride, const void* featModel,
                                          const FaceRecord* face, const FacePartPoint* points,
                                          int32_t pointCount, int8_t* feature, void* work,
                                          int32_t workSize);
QEV_EXPORT int32_t faceExtractFeaturePDM4(const uint8_t* pixels, int32_t width, int32_t height,
                                          int32_t stride, const void* featModel,
                                          const FaceRecord* face, const FacePartPoint* points,
                                          int32_t pointCount, int8_t* feature, void* work,
                                          int32_t workSize);

// `attributes` are those of faceEstimateAttributes, of which the first kMaxAttributeCount are read.
// They may be null only if `attributeCount` is not positive. If one that the model needs is
// missing, the result is FACE_ERROR_WORK_MEMORY.
QEV_EXPORT int32_t faceExtractFeatureSVM3(const uint8_t* pixels, int32_t width, int32_t height,
                                          int32_t stride, const void* featModel,
                                          const FaceRecord* face, const FacePartPoint* points,
                                          int32_t pointCount, const FaceAttribute* attributes,
                                          int32_t attributeCount, int8_t* feature, void* work,
                                          int32_t workSize);

// The comparisons score `query` against each registered feature, higher for more alike, and write
// the first of the best. `scores` is null or receives them all. If no score is above -FLT_MAX,
// `bestScore` and `bestIndex` are left alone.
//   FACE_ERROR_INVALID_ARGUMENT  another null pointer, or `registeredCount` below 1
//   FACE_ERROR_INVALID_MODEL     the model
QEV_EXPORT int32_t faceCompareFeatureRF03(const int8_t* query, const int8_t* registered,
                                          int32_t registeredCount, const void* featModel,
                                          float* bestScore, int32_t* bestIndex, float* scores);
QEV_EXPORT int32_t faceCompareFeaturePDM4(const int8_t* query, const int8_t* registered,
                                          int32_t registeredCount, const void* featModel,
                                          float* bestScore, int32_t* bestIndex, float* scores);
QEV_EXPORT int32_t faceCompareFeatureSVM3(const int8_t* query, const int8_t* registered,
                                          int32_t registeredCount, const void* featModel,
                                          float* bestScore, int32_t* bestIndex, float* scores);

}  // namespace qev::face
