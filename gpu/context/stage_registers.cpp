/*
 * Reads and edits bit fields in the register blocks of shader stages, and derives tessellation
 * sizes and pixel input controls from stage descriptions. The wordOf overloads turn a block
 * pointer into one register word, to which the getters and setters apply a RegisterField or
 * RegisterFlag. The tessellation functions share the same patch sizes, so the local memory
 * reserved, the patch limit and the constants agree. buildVertexInputRemapTable instead matches
 * inputs to exports by semantic and passes each pair to a full or half precision encoder.
 */
#include "qev/gpu/stage_registers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>

#include "addressing/arithmetic.h"
#include "qev/gpu/bit_field.h"
#include "qev/gpu/configuration.h"

namespace qev::gpu {
namespace {

// The words of a register block.
enum class Word : size_t {
  // Values count dwords from the start of the block, not bytes: 10 is at byte 40. Those from 4 up
  // belong to the block of one stage, and nothing checks that the caller passes that stage's
  // block.
  kRsrc1 = 2,
  kRsrc2 = 3,
  kVgtTfParam = 4,  // Of the hull stage.
  kSpiShaderColFormat = 5,
  kDbShaderControl = 10,
};

uint32_t wordOf(const void* block, Word word) {
  return static_cast<const uint32_t*>(block)[static_cast<size_t>(word)];
}

uint32_t& wordOf(void* block, Word word) {
  return static_cast<uint32_t*>(block)[static_cast<size_t>(word)];
}

constexpr uint32_t kPatchConstantBytes = 16;

uint32_t outputPatchBytes(const HullStageInfo& hull) {
  return kPatchConstantBytes * hull.numPatchConstants +
         hull.numOutputControlPoints * hull.outputControlPointBytes;
}

// Rounds up so that the last patch stays covered: 512 bytes give 1 granule and 513 give 2.
void setLsLdsBytes(void* localBlock, uint32_t bytes) {
  using LdsSize = RegisterField<7, 9>;
  constexpr uint32_t kGranuleBytes = 512;
  LdsSize::set(wordOf(localBlock, Word::kRsrc2),
               static_cast<uint32_t>(divideRoundingUp(bytes, kGranuleBytes)));
}

// A size of zero sets no limit, so it yields the largest value, which cannot lower the result of a
// std::min, and the division by zero is avoided.
uint32_t howManyFit(uint32_t available, uint32_t each) {
  return each != 0 ? available / each : std::numeric_limits<uint32_t>::max();
}

// The flags of an export. A pair of 16-bit values has a bit for each of its halves.
namespace exported {
using Parameter = RegisterField<0, 5>;
using Halves = RegisterField<6, 2>;
}  // namespace exported

// The flags of a pixel input.
namespace input {
using DefaultValue = RegisterField<0, 2>;
using Flat = RegisterFlag<2>;
using Custom = RegisterFlag<4>;                // Of a 32-bit input,
using HighDefaultValue = RegisterField<4, 2>;  // and the same bits of a 16-bit pair.
using Halves = RegisterField<6, 2>;
}  // namespace input

// SPI_PS_INPUT_CNTL_n.
namespace control {
using Parameter = RegisterField<0, 5>;
using UseDefault = RegisterFlag<5>;
using DefaultValue = RegisterField<8, 2>;
using Flat = RegisterFlag<10>;
using HalfPrecision = RegisterFlag<19>;
using UseHighDefault = RegisterFlag<20>;
using HighDefaultValue = RegisterField<21, 2>;
using Halves = RegisterField<24, 2>;
}  // namespace control

uint32_t parameterOf(const InterpolantSemantic* source) {
  return source != nullptr ? control::Parameter::encode(exported::Parameter::get(source->flags))
                           : control::UseDefault::encode(true);
}

// With parameter 3 and just the custom flag set, the result is 3 | 32 | 1024 = 1059: custom sets
// the default bit beside a real parameter, and forces flat.
uint32_t fullPrecisionControl(uint8_t flags, const InterpolantSemantic* source) {
  const uint32_t word =
      parameterOf(source) | control::DefaultValue::encode(input::DefaultValue::get(flags));
  if (source == nullptr) {
    return word;
  }
  const bool custom = input::Custom::get(flags);
  return word | control::UseDefault::encode(custom) |
         control::Flat::encode(custom || input::Flat::get(flags));
}

uint32_t halfPrecisionControl(uint8_t flags, const InterpolantSemantic* source) {
  constexpr uint32_t kLow = 1;
  constexpr uint32_t kHigh = 2;
  const uint32_t wanted = input::Halves::get(flags);
  // The halves that the input reads but its export does not write. Reading both from an export of
  // the low half gives 3 & ~1 = 2, the high half.
  const uint32_t missing = source != nullptr ? wanted & ~exported::Halves::get(source->flags) : 0;
  const bool lowMissing = (missing & kLow) != 0;
  const uint32_t lowDefault = input::DefaultValue::get(flags);
  const uint32_t highDefault = input::HighDefaultValue::get(flags);
  const uint32_t word =
      parameterOf(source) | control::HalfPrecision::encode(true) | control::Halves::encode(wanted);
  // With one half wanted, UseDefault and DefaultValue serve that half, so a missing high half puts
  // highDefault in the field that holds the low default when both are wanted.
  if (wanted != (kLow | kHigh)) {
    return word | control::UseDefault::encode(missing != 0) |
           control::DefaultValue::encode(lowMissing ? lowDefault : highDefault);
  }
  return word | control::UseDefault::encode(lowMissing) |
         control::UseHighDefault::encode((missing & kHigh) != 0) |
         control::DefaultValue::encode(lowDefault) | control::HighDefaultValue::encode(highDefault);
}

}  // namespace

// The field counts blocks of four less one, so 0 means 4 registers and 7 means 32. The result is
// at least 4, so maxPatchesPerThreadGroup can divide by it.
uint32_t getAllocatedVgprs(const void* block) {
  return (ProgramRegisters::VgprBlocks::get(wordOf(block, Word::kRsrc1)) + 1) * 4;
}

uint32_t getSgprBlocks(const void* block) {
  return ProgramRegisters::SgprBlocks::get(wordOf(block, Word::kRsrc1));
}

uint32_t getVgprCompCount(const void* block) {
  return RegisterField<24, 2>::get(wordOf(block, Word::kRsrc1));
}

bool isStreamoutEnabled(const void* vertexBlock) {
  return RegisterFlag<12>::get(wordOf(vertexBlock, Word::kRsrc2));
}

void setEsLdsSize(void* exportBlock, uint32_t size) {
  RegisterField<20, 9>::set(wordOf(exportBlock, Word::kRsrc2), size);
}

void setLsLdsSize(void* localBlock, const HullStageInfo* hull, uint32_t inputControlPointBytes,
                  uint32_t patches) {
  setLsLdsBytes(localBlock, ldsBytesPerPatch(hull, inputControlPointBytes) * patches);
}

// Goes with an off-chip hull stage, for which maxPatchesPerThreadGroup counts just the input bytes
// against local memory. The two must use the same patch size.
void setLsLdsSizeInputOnly(void* localBlock, const HullStageInfo* hull,
                           uint32_t inputControlPointBytes, uint32_t patches) {
  setLsLdsBytes(localBlock, inputPatchBytes(hull, inputControlPointBytes) * patches);
}

uint32_t getColorExportFormat(const void* pixelBlock, uint32_t target) {
  using Format = RegisterField<0, 4>;
  constexpr uint32_t kTargets = 8;
  // Each target has 4 bits, so target 2 is shifted by 8. The check also keeps target 8 from
  // shifting a 32-bit word by 32, which is undefined.
  return target < kTargets
             ? Format::get(wordOf(pixelBlock, Word::kSpiShaderColFormat) >> 4 * target)
             : 0;
}

uint32_t getConservativeZExport(const void* pixelBlock) {
  return RegisterField<13, 2>::get(wordOf(pixelBlock, Word::kDbShaderControl));
}

uint32_t getZOrder(const void* pixelBlock) {
  return RegisterField<4, 2>::get(wordOf(pixelBlock, Word::kDbShaderControl));
}

bool getKillEnable(const void* pixelBlock) {
  return RegisterFlag<6>::get(wordOf(pixelBlock, Word::kDbShaderControl));
}

bool getZExportEnable(const void* pixelBlock) {
  return RegisterFlag<0>::get(wordOf(pixelBlock, Word::kDbShaderControl));
}

bool getExecOnNoop(const void* pixelBlock) {
  return RegisterFlag<10>::get(wordOf(pixelBlock, Word::kDbShaderControl));
}

// Clears from the programmed order what the shader's behaviour rules out. An order of 3 becomes 2
// with kill alone, 0 if the shader must run, and 1 if it must run but depth is forced before it.
uint32_t getEffectiveZOrder(const void* pixelBlock) {
  using DepthBeforeShader = RegisterFlag<12>;
  constexpr uint32_t kEarlyZ = 1;
  constexpr uint32_t kReZ = 2;
  const bool mustRun = getExecOnNoop(pixelBlock) || getZExportEnable(pixelBlock);
  const bool forcedEarly = DepthBeforeShader::get(wordOf(pixelBlock, Word::kDbShaderControl));
  uint32_t order = getZOrder(pixelBlock);
  if (!forcedEarly && (mustRun || getKillEnable(pixelBlock))) {
    order &= ~kEarlyZ;
  }
  if (mustRun) {
    order &= ~kReZ;
  }
  return order;
}

// Writes one word for each input, in input order, so out needs room for inputCount words. The
// first of several exports with the same semantic wins, and an input without a match is encoded
// from a null source.
void buildVertexInputRemapTable(uint32_t* out, const InterpolantSemantic* exports,
                                uint32_t exportCount, const InterpolantSemantic* inputs,
                                uint32_t inputCount) {
  const std::span candidates(exports, exportCount);
  const bool hasHalfPrecision = getGpuMode() == GpuMode::kEnhanced;
  for (const InterpolantSemantic& wanted : std::span(inputs, inputCount)) {
    const auto found =
        std::ranges::find(candidates, wanted.semantic, &InterpolantSemantic::semantic);
    const InterpolantSemantic* source = found != candidates.end() ? &*found : nullptr;
    *out++ = hasHalfPrecision && input::Halves::get(wanted.flags) != 0
                 ? halfPrecisionControl(wanted.flags, source)
                 : fullPrecisionControl(wanted.flags, source);
  }
}

bool isHullOffchip(const void* hullBlock) {
  return RegisterFlag<7>::get(wordOf(hullBlock, Word::kRsrc2));
}

bool hasDsWavesPerSimd(const void* hullBlock) {
  return RegisterField<10, 4>::get(wordOf(hullBlock, Word::kVgtTfParam)) != 0;
}

void setDistributionMode(void* hullBlock, uint32_t mode) {
  RegisterField<17, 2>::set(wordOf(hullBlock, Word::kVgtTfParam), mode);
}

uint32_t inputPatchBytes(const HullStageInfo* hull, uint32_t inputControlPointBytes) {
  return inputControlPointBytes * hull->numInputControlPoints;
}

uint32_t ldsBytesPerPatch(const HullStageInfo* hull, uint32_t inputControlPointBytes) {
  return outputPatchBytes(*hull) + inputPatchBytes(hull, inputControlPointBytes);
}

void packLsHsConfig(uint32_t* config, const HullStageInfo* hull, uint32_t patches) {
  using NumPatches = RegisterField<0, 8>;
  using NumInputControlPoints = RegisterField<8, 6>;
  using NumOutputControlPoints = RegisterField<14, 6>;
  NumPatches::set(*config, patches);
  NumInputControlPoints::set(*config, hull->numInputControlPoints);
  NumOutputControlPoints::set(*config, hull->threadsPerPatch);
}

// Takes the tightest of three limits. With 32 registers per thread and 256 available, 3 threads,
// 128 output bytes and 512 local bytes per patch, and 32768 local bytes in all, they are 256, 85
// and 64, so 64 patches fit.
uint32_t maxPatchesPerThreadGroup(const void* hullBlock, const HullStageInfo* hull,
                                  uint32_t inputControlPointBytes, uint32_t availableVgprs,
                                  uint32_t availableLdsBytes) {
  constexpr uint32_t kMaxOutputBytes = 32768;
  constexpr uint32_t kMaxWaves = 4;
  constexpr uint32_t kThreadsPerWave = 64;
  const uint32_t ldsPerPatch = isHullOffchip(hullBlock)
                                   ? inputPatchBytes(hull, inputControlPointBytes)
                                   : ldsBytesPerPatch(hull, inputControlPointBytes);
  // Too few registers for one wave give 0 waves, and so 0 patches if a patch has threads.
  const uint32_t waves = std::min(availableVgprs / getAllocatedVgprs(hullBlock), kMaxWaves);
  return std::min({howManyFit(kMaxOutputBytes, outputPatchBytes(*hull)),
                   howManyFit(waves * kThreadsPerWave, hull->threadsPerPatch),
                   howManyFit(availableLdsBytes, ldsPerPatch)});
}

// For 4 patches with 3 inputs of 32 bytes and 3 outputs of 16, the fourth word is 4 * 96 = 384 and
// the sixth is 4 * (96 + 48) = 576.
void buildTessellationConstants(uint32_t out[9], const HullStageInfo* hull,
                                uint32_t inputControlPointBytes, uint32_t patches) {
  constexpr float kTessellationFactorLimit = 512.0f;
  const uint32_t inputBytes = inputPatchBytes(hull, inputControlPointBytes);
  const uint32_t outputBytes = hull->numOutputControlPoints * hull->outputControlPointBytes;
  // If either factor is zero, outputBytes is zero too, and the sixth word counts the inputs alone.
  const bool hasOutputs = hull->numOutputControlPoints != 0 && hull->outputControlPointBytes != 0;
  // The second and seventh words look as if they had swapped a factor. Programs expect them so.
  const std::array<uint32_t, 9> constants = {
      inputControlPointBytes,
      hasOutputs ? hull->numOutputControlPoints : inputControlPointBytes,
      patches,
      hasOutputs ? patches * inputBytes : 0,
      kPatchConstantBytes * hull->numPatchConstants,
      (inputBytes + outputBytes) * patches,
      hasOutputs ? outputBytes : hull->outputControlPointBytes * inputControlPointBytes,
      std::bit_cast<uint32_t>(kTessellationFactorLimit),
      hull->lastConstant};
  std::ranges::copy(constants, out);
}

}  // namespace qev::gpu
