#pragma once

#include <cstdint>

#include "qev/common/return_if_failed.h"

#include "qev/face/types.h"

namespace qev::face {

// What the engines report to one another and to the exported functions.
enum class EngineResult : int32_t {
  kStop = 1,  // not a failure: the scanner has run out of scales
  kOk = 0,
  kNoWork = -1,
  kWorkTooSmall = -2,
  kInvalidArgument = -3,
  kInvalidModel = -4,
  kNoModel = -5,
  kOutOfRange = -6,
  kMissingPart = -7,
};

// What an exported function returns when it succeeds; its errors are negative.
inline constexpr int32_t kOk = 0;

constexpr int32_t toErrorCode(EngineResult result) {
  switch (result) {
    case EngineResult::kOk:
      return kOk;
    case EngineResult::kNoWork:
    case EngineResult::kWorkTooSmall:
      return FACE_ERROR_WORK_MEMORY;
    case EngineResult::kInvalidModel:
      return FACE_ERROR_INVALID_MODEL;
    case EngineResult::kOutOfRange:
      return FACE_ERROR_OUT_OF_RANGE;
    default:
      return FACE_ERROR_INVALID_ARGUMENT;
  }
}

}  // namespace qev::face
