#pragma once

#include <cstring>

#include "qev/gpu/shader_binary.h"

namespace qev::gpu {

// How the header of every stage begins.
struct StageHeaderStart {
  // A copy, because a header inside a blob need not be aligned.
  static StageHeaderStart of(const void* header) {
    StageHeaderStart start;
    std::memcpy(&start, header, sizeof(start));
    return start;
  }

  StageHeaderCommon common;
  ProgramRegisters program;
};

}  // namespace qev::gpu
