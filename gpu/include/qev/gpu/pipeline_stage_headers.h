// The stage headers of the tessellation and geometry pipeline. As with those of shader_binary.h, a
// header's tables lie right behind it, the input-usage slots first.

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/shader_binary.h"
#include "qev/gpu/stage_registers.h"

namespace qev::gpu {

// A vertex program that feeds a hull program. Its vertex inputs follow the slots.
struct LsStageHeader {
  StageHeaderCommon common;
  ProgramRegisters registers;
  uint8_t numInputs;
  uint8_t fetchControl;  // as in VsStageHeader
  uint16_t reserved;
  uint32_t controlPointBytes;  // of each point that it hands to the hull stage
};
static_assert(sizeof(LsStageHeader) == 32 && offsetof(LsStageHeader, numInputs) == 24);

// A vertex program that feeds a geometry program. Its vertex inputs follow the slots.
struct EsStageHeader {
  StageHeaderCommon common;
  ProgramRegisters registers;
  uint8_t numInputs;
  uint8_t fetchControl;  // as in VsStageHeader
  std::array<uint8_t, 6> reserved;
};
static_assert(sizeof(EsStageHeader) == 32 && offsetof(EsStageHeader, numInputs) == 24);

struct HsStageRegisters {
  ProgramRegisters program;
  uint32_t vgtTfParam;
  std::array<uint32_t, 2> further;  // only the driver reads these
};
static_assert(sizeof(HsStageRegisters) == 4 * kHullRegisterWords);

struct HsStageHeader {
  StageHeaderCommon common;
  HsStageRegisters registers;
  HullStageInfo info;
};
static_assert(sizeof(HsStageHeader) == 64 && offsetof(HsStageHeader, info) == 36);

struct GsStageRegisters {
  ProgramRegisters program;
  std::array<uint32_t, 3> further;  // only the driver reads these
};

struct GsStageHeader {
  // Of `shape`.
  using MaxOutputVertices = RegisterField<0, 11>;
  using LastInputVertex = RegisterField<11, 5>;
  using InputVertexDwords = RegisterField<16, 8>;

  // The vertex program that copies this one's output to the rasteriser. It follows the slots.
  const VsStageHeader* getCompanion() const {
    const auto* slots = reinterpret_cast<const InputUsageSlot*>(this + 1);
    return reinterpret_cast<const VsStageHeader*>(slots + common.getNumInputUsageSlots());
  }

  StageHeaderCommon common;
  GsStageRegisters registers;
  std::array<uint32_t, 4> streamVertexDwords;
  uint32_t shape;
};
static_assert(sizeof(GsStageHeader) == 56 && offsetof(GsStageHeader, streamVertexDwords) == 36);

}  // namespace qev::gpu
