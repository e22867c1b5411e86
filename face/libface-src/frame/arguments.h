// The argument checks that the exported functions share.
#pragma once

#include <cstdint>
#include <span>

#include "frame/face_info.h"
#include "image/plane.h"
#include "qev/face/types.h"

namespace qev::face {

inline constexpr int32_t kMainPointCount = 4;

bool isValidGeometry(int32_t width, int32_t height, int32_t stride);
bool isValidImage(const ConstPlane& image);

// What a work-size query returns for an engine's `need`.
uint32_t reportedWorkSize(uint64_t need);
bool isWorkSufficient(const void* work, int32_t workSize, uint64_t need);

bool isFaceSizeInRange(const FaceRecord& face);

// Sorts the caller's points by type into `out`, still in fractions of the face box. Returns 0,
// FACE_ERROR_INVALID_POINTS or FACE_ERROR_OUT_OF_RANGE.
int32_t readMainPoints(const FacePartPoint* points, int32_t pointCount, MainPoints* out);

// The same for any number of points, of which the last of each type counts.
int32_t pickMainPoints(std::span<const FacePartPoint> points, MainPoints* out);

}  // namespace qev::face
