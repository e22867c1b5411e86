#include "frame/arguments.h"

#include <optional>

#include "frame/engine_result.h"
#include "frame/numeric.h"
#include "frame/work_arena.h"

namespace qev::face {
namespace {

constexpr float kMaxFaceSize = 2.0f;

// A point may lie up to half a box outside its face box.
bool isNearFaceBox(float coordinate) { return isWithin(coordinate, -0.5f, 1.5f); }

}  // namespace

bool isValidGeometry(int32_t width, int32_t height, int32_t stride) {
  return isWithin(width, 1, stride) && height > 0 && int64_t{stride} * height <= kInt32Max;
}

bool isValidImage(const ConstPlane& image) {
  return image.pixels != nullptr && isValidGeometry(image.width, image.height, image.stride);
}

uint32_t reportedWorkSize(uint64_t need) {
  return need <= kMaxWorkSize ? static_cast<uint32_t>(need) : 0;
}

bool isWorkSufficient(const void* work, int32_t workSize, uint64_t need) {
  return work != nullptr && workSize > 0 && static_cast<uint64_t>(workSize) >= need;
}

bool isFaceSizeInRange(const FaceRecord& face) {
  return isWithin(face.width, 0.0f, kMaxFaceSize) && isWithin(face.height, 0.0f, kMaxFaceSize);
}

int32_t readMainPoints(const FacePartPoint* points, int32_t pointCount, MainPoints* out) {
  if (pointCount != kMainPointCount) {
    return FACE_ERROR_INVALID_POINTS;
  }
  return pickMainPoints(std::span(points, kMainPointCount), out);
}

int32_t pickMainPoints(std::span<const FacePartPoint> points, MainPoints* out) {
  MainPointSlots byType;
  for (const FacePartPoint& point : points) {
    if (point.type == kPartNone) {
      continue;
    }
    if (!isNearFaceBox(point.x) || !isNearFaceBox(point.y)) {
      return FACE_ERROR_OUT_OF_RANGE;
    }
    if (point.type <= kPartMouth) {
      byType[point.type - kPartRightEye] = Point{point.x, point.y};
    }
  }
  const std::optional<MainPoints> found = MainPoints::from(byType);
  if (!found) {
    return FACE_ERROR_INVALID_POINTS;
  }
  *out = *found;
  return kOk;
}

}  // namespace qev::face
