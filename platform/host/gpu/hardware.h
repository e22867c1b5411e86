// The packet and register numbers that the driver writes and the software GPU reads. They are
// stated apart from the GPU layer's own, so that each checks the other.

#pragma once

#include <array>
#include <cstdint>

#include "gpu/bits.h"

namespace qev::host::software_gpu {

enum class Opcode : uint32_t {
  kNop = 0x10,
  kSetBase = 0x11,
  kIndexBufferSize = 0x13,
  kDispatchDirect = 0x15,
  kDispatchIndirect = 0x16,
  kSetPredication = 0x20,
  kCondExec = 0x22,
  kIndexBase = 0x26,
  kDrawIndex2 = 0x27,
  kIndexType = 0x2A,
  kNumInstances = 0x2F,
  kIndirectBufferConst = 0x33,
  kWriteData = 0x37,
  kWaitRegMem = 0x3C,
  kIndirectBuffer = 0x3F,
  kPfpSyncMe = 0x42,
  kEventWrite = 0x46,
  kEventWriteEop = 0x47,
  kEventWriteEos = 0x48,
  kReleaseMem = 0x49,
  kDmaData = 0x50,
  kAcquireMem = 0x58,
  kRewind = 0x59,
  kSetConfigReg = 0x68,
  kSetContextReg = 0x69,
  kSetShReg = 0x76,
  kSetQueueReg = 0x78,
  kSetUconfigReg = 0x79,
  kWriteConstRam = 0x81,
  kDumpConstRam = 0x83,
  kIncrementCeCounter = 0x84,
  kIncrementDeCounter = 0x85,
  kWaitOnCeCounter = 0x86,
  kWaitOnDeCounterDiff = 0x88,
  // No hardware has this one. The driver writes it for what the software GPU has no model of.
  kUnmodelled = 0xF0,
};

namespace packet_header {
inline constexpr Bits kPredicate{0};
inline constexpr Bits kCompute{1};
inline constexpr Bits kOpcode{8, 8};
inline constexpr Bits kCount{16, 14};  // The body's dwords, less one.
inline constexpr Bits kType{30, 2};
}  // namespace packet_header

inline constexpr uint32_t kConfigBase = 0x2000;
inline constexpr uint32_t kShBase = 0x2C00;
inline constexpr uint32_t kQueueBase = 0x3240;
inline constexpr uint32_t kContextBase = 0xA000;
inline constexpr uint32_t kUconfigBase = 0xC000;

inline constexpr uint32_t SPI_SHADER_PGM_LO_PS = 0x2C08;  // Then HI, RSRC1, RSRC2, user data.
inline constexpr uint32_t SPI_SHADER_PGM_LO_VS = 0x2C48;  // The same.
inline constexpr uint32_t COMPUTE_NUM_THREAD_X = 0x2E07;  // Then Y and Z.
inline constexpr uint32_t COMPUTE_PGM_LO = 0x2E0C;        // Then HI.
inline constexpr uint32_t COMPUTE_PGM_RSRC1 = 0x2E12;
inline constexpr uint32_t COMPUTE_PGM_RSRC2 = 0x2E13;
inline constexpr uint32_t COMPUTE_USER_DATA_0 = 0x2E40;

inline constexpr uint32_t PA_SC_SCREEN_SCISSOR_TL = 0xA00C;  // Each scissor's BR follows its TL.
inline constexpr uint32_t PA_SC_WINDOW_OFFSET = 0xA080;
inline constexpr uint32_t PA_SC_WINDOW_SCISSOR_TL = 0xA081;
inline constexpr uint32_t CB_TARGET_MASK = 0xA08E;
inline constexpr uint32_t CB_SHADER_MASK = 0xA08F;
inline constexpr uint32_t PA_SC_GENERIC_SCISSOR_TL = 0xA090;
inline constexpr uint32_t PA_SC_VPORT_SCISSOR_0_TL = 0xA094;
inline constexpr uint32_t PA_CL_VPORT_XSCALE = 0xA10F;  // Each axis's offset follows its scale.
inline constexpr uint32_t PA_CL_VPORT_YSCALE = 0xA111;
inline constexpr uint32_t SPI_PS_INPUT_CNTL_0 = 0xA191;
inline constexpr uint32_t SPI_VS_OUT_CONFIG = 0xA1B1;
inline constexpr uint32_t SPI_PS_INPUT_ENA = 0xA1B3;
inline constexpr uint32_t SPI_PS_INPUT_ADDR = 0xA1B4;
inline constexpr uint32_t SPI_PS_IN_CONTROL = 0xA1B6;
inline constexpr uint32_t SPI_BARYC_CNTL = 0xA1B8;
inline constexpr uint32_t SPI_SHADER_POS_FORMAT = 0xA1C3;
inline constexpr uint32_t SPI_SHADER_Z_FORMAT = 0xA1C4;
inline constexpr uint32_t SPI_SHADER_COL_FORMAT = 0xA1C5;
inline constexpr uint32_t CB_BLEND0_CONTROL = 0xA1E0;
inline constexpr uint32_t VGT_DMA_BASE_HI = 0xA1F9;
inline constexpr uint32_t VGT_DMA_BASE = 0xA1FA;
inline constexpr uint32_t DB_DEPTH_CONTROL = 0xA200;
inline constexpr uint32_t CB_COLOR_CONTROL = 0xA202;
inline constexpr uint32_t DB_SHADER_CONTROL = 0xA203;
inline constexpr uint32_t PA_CL_CLIP_CNTL = 0xA204;
inline constexpr uint32_t PA_SU_SC_MODE_CNTL = 0xA205;
inline constexpr uint32_t PA_CL_VTE_CNTL = 0xA206;
inline constexpr uint32_t PA_CL_VS_OUT_CNTL = 0xA207;
inline constexpr uint32_t VGT_GS_MODE = 0xA290;
inline constexpr uint32_t VGT_DMA_MAX_SIZE = 0xA29E;
inline constexpr uint32_t VGT_MULTI_PRIM_IB_RESET_EN = 0xA2A5;
inline constexpr uint32_t VGT_SHADER_STAGES_EN = 0xA2D5;
inline constexpr uint32_t VGT_STRMOUT_CONFIG = 0xA2E5;
inline constexpr uint32_t PA_SC_AA_CONFIG = 0xA2F8;
inline constexpr uint32_t CB_COLOR0_BASE = 0xA318;
inline constexpr uint32_t CB_COLOR0_PITCH = 0xA319;
inline constexpr uint32_t CB_COLOR0_VIEW = 0xA31B;
inline constexpr uint32_t CB_COLOR0_INFO = 0xA31C;
inline constexpr uint32_t CB_COLOR0_ATTRIB = 0xA31D;

inline constexpr uint32_t CP_STRMOUT_CNTL = 0xC03F;
inline constexpr uint32_t VGT_PRIMITIVE_TYPE = 0xC242;
inline constexpr uint32_t VGT_INDEX_TYPE = 0xC243;
inline constexpr uint32_t VGT_NUM_INSTANCES = 0xC24D;

inline constexpr uint32_t kUserDataRegisters = 16;

// The BR of a scissor that cuts nothing off.
inline constexpr uint32_t kWidestCorner = 0x40004000;

// Of any stage's RSRC2: how many user-data registers a wave starts with.
inline constexpr Bits kUserScalarCount{1, 5};

// Indexed by absolute dword number.
using RegisterFile = std::array<uint32_t, 0x10000>;

// What a stage's PGM_LO and the PGM_HI behind it point at.
constexpr uint64_t programAddress(const RegisterFile& registers, uint32_t programLow) {
  return join(registers[programLow], registers[programLow + 1]) << 8;
}

}  // namespace qev::host::software_gpu
