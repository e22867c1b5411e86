// A shader binary is a read-only, little-endian blob that holds one GPU program:
//
//   ShaderBinaryPreamble
//   ShaderSectionHeader
//   stage header      VsStageHeader, PsStageHeader or CsStageHeader, then its tables
//   program region    machine code, a stage-specific block, a copy of the input-usage slots,
//                     kShaderTrailerWords, ShaderFooter
//   metadata          reflection data, which nothing here reads
//
// To load one, copy it out and tell the copied header where the program went:
//
//   ShaderBinaryInfo info;
//   parseShaderBinary(&info, blob);
//   const auto* stored = static_cast<const PsStageHeader*>(info.header);
//   std::memcpy(header, stored, stored->computeSize());
//   std::memcpy(program, info.code, info.codeSize);  // GPU memory, kShaderProgramAlignment
//   header->registers.program.setAddress(gpuAddressOfProgram);

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

inline constexpr uint32_t kShaderProgramAlignment = 256;

// The three places that name the stage each number it in their own way.
enum class PreambleStage : uint8_t { kVertex = 0, kPixel = 1, kCompute = 2 };
enum class SectionStage : uint8_t { kVertex = 1, kPixel = 2, kCompute = 4 };
enum class FooterStage : uint32_t { kPixel = 0, kVertex = 1, kCompute = 4 };

// In the records below, a member named `fixed` has the same value in every blob.
struct ShaderBinaryPreamble {
  uint32_t magic = 0x86540400;
  uint32_t programHash = 0;
  uint32_t fixed8 = 0;
  PreambleStage stage = PreambleStage::kVertex;
  uint8_t fixed13 = 1;
  uint8_t isCompute = 0;
  uint8_t fixed15 = 3;
  uint32_t sectionLength = 0;  // bytes from the section header to the end of the footer
  uint32_t fixed20 = 0;
  std::array<uint16_t, 3> threadCounts = {};  // compute programs only
  std::array<uint16_t, 3> fixed30 = {};
};
static_assert(sizeof(ShaderBinaryPreamble) == 36);
static_assert(offsetof(ShaderBinaryPreamble, sectionLength) == 16);

struct ShaderSectionHeader {
  std::array<char, 4> tag = {'S', 'h', 'd', 'r'};
  uint8_t version = 7;
  std::array<uint8_t, 3> fixed5 = {0, 2, 0};
  SectionStage stage = SectionStage::kVertex;
  uint8_t stageHeaderDwords = 0;
  std::array<uint8_t, 2> fixed10 = {0, 3};
  uint32_t fixed12 = 0;
};
static_assert(sizeof(ShaderSectionHeader) == 16);

inline constexpr size_t kStageHeaderOffset =
    sizeof(ShaderBinaryPreamble) + sizeof(ShaderSectionHeader);

// One resource that the program expects in user-data registers.
struct InputUsageSlot {
  static constexpr uint8_t kEightRegisters = 0x1;  // in `flags`: a descriptor of 8 dwords, not 4

  uint8_t usageType;
  uint8_t apiSlot;
  uint8_t startRegister;  // 16 and above address the extended user data
  uint8_t flags;
};
static_assert(sizeof(InputUsageSlot) == 4);

struct VertexInputSemantic {
  uint8_t semantic;
  uint8_t firstVectorRegister;
  uint8_t numElements;  // of 32 bits
  uint8_t reserved;
};
static_assert(sizeof(VertexInputSemantic) == 4);

// An export of a vertex program, or the input of a pixel program that it feeds.
struct InterpolantSemantic {
  uint8_t semantic;
  uint8_t flags;  // 0 in our own programs
};
static_assert(sizeof(InterpolantSemantic) == 2);

// How every stage header begins.
struct StageHeaderCommon {
  using ProgramSize = RegisterField<0, 23>;  // bytes of the whole program region
  using Flag = RegisterFlag<23>;             // set in the compute program
  using NumInputUsageSlots = RegisterField<24, 8>;

  constexpr uint32_t getNumInputUsageSlots() const { return NumInputUsageSlots::get(sizeAndSlots); }

  // Bytes to copy to the GPU: the program region and the constants embedded behind it.
  constexpr uint32_t getCodeSize() const {
    return ProgramSize::get(sizeAndSlots) + 16u * embeddedConstantUnits;
  }

  uint32_t sizeAndSlots;
  uint16_t embeddedConstantUnits;  // of 16 bytes
  uint16_t reserved;
};
static_assert(sizeof(StageHeaderCommon) == 8);

// How every stage's register block begins.
struct ProgramRegisters {
  static constexpr uint32_t kNotLoaded = 0xFFFFFFFF;  // `addressHigh` as stored in a blob

  // Of `rsrc1`. The registers are allocated in blocks of 4 vector or 8 scalar ones, and each count
  // is stored as its blocks less one.
  using VgprBlocks = RegisterField<0, 6>;
  using SgprBlocks = RegisterField<6, 4>;
  using FloatMode = RegisterField<12, 8>;  // rounding and denormal modes
  using NanClamp = RegisterFlag<21>;       // a clamp turns NaN into 0

  // Of `rsrc2`.
  using UserSgprs = RegisterField<1, 5>;  // the user-data registers that the program reads

  // The two counts of `rsrc1`, for `vgprs` vector and `sgprs` scalar registers: at least one block
  // of each, and whole blocks.
  static constexpr uint32_t encodeRegisterCounts(uint32_t vgprs, uint32_t sgprs) {
    return VgprBlocks::encode(vgprs / 4 - 1) | SgprBlocks::encode(sgprs / 8 - 1);
  }

  // In a blob: bytes from the stage header to the program region.
  constexpr uint32_t getStoredOffset() const { return addressLow & ~3u; }

  // In a loaded copy. The address is a multiple of kShaderProgramAlignment.
  constexpr void setAddress(uint64_t gpuAddress) {
    addressLow = static_cast<uint32_t>(gpuAddress >> 8);
    addressHigh = static_cast<uint32_t>(gpuAddress >> 40);
  }

  uint32_t addressLow;
  uint32_t addressHigh;
  uint32_t rsrc1;  // SPI_SHADER_PGM_RSRC1_VS, SPI_SHADER_PGM_RSRC1_PS or COMPUTE_PGM_RSRC1
  uint32_t rsrc2;  // the matching RSRC2
};
static_assert(sizeof(ProgramRegisters) == 16);

struct VsStageRegisters {
  ProgramRegisters program;
  uint32_t spiVsOutConfig;
  uint32_t spiShaderPosFormat;
  uint32_t paClVsOutCntl;
};

struct PsStageRegisters {
  ProgramRegisters program;
  uint32_t spiShaderZFormat;
  uint32_t spiShaderColFormat;
  uint32_t spiPsInputEna;
  uint32_t spiPsInputAddr;
  uint32_t spiPsInControl;
  uint32_t spiBarycCntl;
  uint32_t dbShaderControl;
  uint32_t cbShaderMask;
};

struct CsStageRegisters {
  ProgramRegisters program;
  uint32_t computeNumThreadX;
  uint32_t computeNumThreadY;
  uint32_t computeNumThreadZ;
};

// A stage header's tables lie behind it in the order of their getters. computeSize() gives the
// bytes of the header with its tables.
struct VsStageHeader {
  uint32_t computeSize() const;
  std::span<const InputUsageSlot> getInputUsageSlots() const;
  std::span<const VertexInputSemantic> getInputs() const;
  std::span<const InterpolantSemantic> getExports() const;

  StageHeaderCommon common;
  VsStageRegisters registers;
  uint8_t numInputs;
  uint8_t numExports;
  uint8_t geometryMode;  // 0 unless the program is the companion of a geometry program
  uint8_t fetchControl;  // two nibbles for the fetch-shader generator
};
static_assert(sizeof(VsStageHeader) == 40 && offsetof(VsStageHeader, numInputs) == 36);

struct PsStageHeader {
  uint32_t computeSize() const;
  std::span<const InputUsageSlot> getInputUsageSlots() const;
  std::span<const InterpolantSemantic> getInputs() const;

  StageHeaderCommon common;
  PsStageRegisters registers;
  uint8_t numInputs;
  std::array<uint8_t, 3> reserved;
};
static_assert(sizeof(PsStageHeader) == 60 && offsetof(PsStageHeader, numInputs) == 56);

struct CsStageHeader {
  uint32_t computeSize() const;
  std::span<const InputUsageSlot> getInputUsageSlots() const;

  StageHeaderCommon common;
  CsStageRegisters registers;
  uint8_t extraTableSize;  // bytes of a further table; bits 0-1 are flags, not part of the size
  std::array<uint8_t, 3> reserved;
};
static_assert(sizeof(CsStageHeader) == 40 && offsetof(CsStageHeader, extraTableSize) == 36);

inline constexpr std::array<uint32_t, 3> kShaderTrailerWords = {0, 0x342, 0x386546BB};

struct ShaderFooter {
  static constexpr uint32_t kFixedCodeInfo = 0x41;
  using Stage = RegisterField<2, 4, FooterStage>;
  using CodeLength = RegisterField<8, 24>;  // bytes of machine code alone

  std::array<char, 7> tag = {'K', 'y', 't', 'S', 'h', 'd', 'r'};
  uint8_t version = 7;
  uint32_t codeInfo = kFixedCodeInfo;  // with Stage and CodeLength
  uint8_t numTrailerWords = kShaderTrailerWords.size();
  uint8_t numInputUsageSlots = 0;
  uint8_t stageClass = 12;  // 15 in a compute program
  uint8_t fixed15 = 5;
  uint32_t programHash = 0;  // as in the preamble
  uint32_t fixed20 = 0;
  uint32_t checkValue = 0;  // neither computed nor tested here
};
static_assert(sizeof(ShaderFooter) == 28 && offsetof(ShaderFooter, programHash) == 16);

// Where the pieces of a blob are. The pointers point into the blob.
struct ShaderBinaryInfo {
  const void* header;  // the stage header
  const void* code;    // the program region
  uint32_t codeSize;
};

// Neither parser checks anything: give them only blobs that you built yourself.
void parseShaderBinary(ShaderBinaryInfo* out, const void* blob);

// For a blob that stores a companion program with the first one.
void parseShaderBinaryPair(ShaderBinaryInfo* first, ShaderBinaryInfo* second, const void* blob);

}  // namespace qev::gpu
