// The steps that the exported functions share when they analyse one face from its main points.
#pragma once

#include <cstdint>

#include "frame/arguments.h"
#include "frame/engine_result.h"
#include "frame/located_face.h"
#include "qev/face/types.h"

namespace qev::face {

template <typename Payload>
using PrepareModel = int32_t (*)(const void* blob, const Payload** out);

template <typename Payload>
using WorkNeed = uint64_t (*)(int32_t width, int32_t height, const Payload& model);

// A whole work-size query.
template <typename Payload>
uint32_t queryWorkSize(int32_t width, int32_t height, int32_t stride, const void* blob,
                       PrepareModel<Payload> prepare, WorkNeed<Payload> need,
                       uint64_t extraBytes = 0) {
  const Payload* model = nullptr;
  if (!isValidGeometry(width, height, stride) || prepare(blob, &model) != kOk) {
    return 0;
  }
  return reportedWorkSize(need(width, height, *model) + extraBytes);
}

// Both steps return 0 or an error code.
struct AnalysisCall {
  ConstPlane image;
  const FaceRecord* face;
  const FacePartPoint* points;
  int32_t pointCount;
  void* work;
  int32_t workSize;

  // The checks that come before the model is looked at. The call has tested its own outputs.
  template <typename Payload>
  int32_t begin(bool outputsValid, const void* blob, PrepareModel<Payload> prepare,
                const Payload** model) const {
    if (!isValidImage(image) || face == nullptr || points == nullptr) {
      return FACE_ERROR_INVALID_ARGUMENT;
    }
    if (pointCount != kMainPointCount) {
      return FACE_ERROR_INVALID_POINTS;
    }
    return outputsValid ? prepare(blob, model) : FACE_ERROR_INVALID_ARGUMENT;
  }

  // Those that come after it.
  int32_t locate(uint64_t workNeed, LocatedFace* out) const {
    if (!isWorkSufficient(work, workSize, workNeed)) {
      return FACE_ERROR_WORK_MEMORY;
    }
    if (!isFaceSizeInRange(*face)) {
      return FACE_ERROR_OUT_OF_RANGE;
    }
    MainPoints relative = {};
    const int32_t error = readMainPoints(points, pointCount, &relative);
    *out = LocatedFace::fromRelative(image, FaceInfo::from(*face), relative);
    return error;
  }

  uint8_t* workBytes() const { return static_cast<uint8_t*>(work); }
};

}  // namespace qev::face
