// Reads and changes the registers of a loaded shader stage, and sizes the tessellation stages.
// Everything here is a pure function of its arguments and the GPU mode.
//
// A `block` is a stage's register block: its header from byte 8 on, which starts with the program's
// address and its two resource words. getUserDataRegister() is in shader_stage.h.

#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/gpu/shader_binary.h"
#include "qev/gpu/shader_stage.h"

namespace qev::gpu {

// A hull header's register block is this long, and its HullStageInfo follows.
inline constexpr size_t kHullRegisterWords = 7;

struct HullStageInfo {
  uint32_t numInputControlPoints;
  uint32_t outputControlPointBytes;
  uint32_t numPatchConstants;  // Of 16 bytes.
  uint32_t numOutputControlPoints;
  uint32_t threadsPerPatch;
  uint32_t reserved;
  uint32_t lastConstant;  // Ends the tessellation constants.
};
static_assert(sizeof(HullStageInfo) == 28);

// Any stage.

uint32_t getAllocatedVgprs(const void* block);

// The vertex, export and local stages.

uint32_t getSgprBlocks(const void* block);
uint32_t getVgprCompCount(const void* block);
bool isStreamoutEnabled(const void* vertexBlock);
// In units of 512 bytes.
void setEsLdsSize(void* exportBlock, uint32_t size);
// Enough LDS for whole patches, or for their inputs alone when the hull stage is off-chip.
void setLsLdsSize(void* localBlock, const HullStageInfo* hull, uint32_t inputControlPointBytes,
                  uint32_t patches);
void setLsLdsSizeInputOnly(void* localBlock, const HullStageInfo* hull,
                           uint32_t inputControlPointBytes, uint32_t patches);

// The pixel stage.

// 0 for a target above 7.
uint32_t getColorExportFormat(const void* pixelBlock, uint32_t target);
uint32_t getConservativeZExport(const void* pixelBlock);
uint32_t getZOrder(const void* pixelBlock);
// What is left of the order once the program's kills, depth export and side effects are counted.
uint32_t getEffectiveZOrder(const void* pixelBlock);
bool getKillEnable(const void* pixelBlock);
bool getZExportEnable(const void* pixelBlock);
bool getExecOnNoop(const void* pixelBlock);

// Writes one word for DrawCommandBuffer::setPsInputControls() for each input, pairing it with the
// first export of its semantic. An input without one gets its default value.
void buildVertexInputRemapTable(uint32_t* out, const InterpolantSemantic* exports,
                                uint32_t exportCount, const InterpolantSemantic* inputs,
                                uint32_t inputCount);

// The hull stage.

bool isHullOffchip(const void* hullBlock);
bool hasDsWavesPerSimd(const void* hullBlock);
// `mode` is 0 to 3.
void setDistributionMode(void* hullBlock, uint32_t mode);

uint32_t inputPatchBytes(const HullStageInfo* hull, uint32_t inputControlPointBytes);
uint32_t ldsBytesPerPatch(const HullStageInfo* hull, uint32_t inputControlPointBytes);

// Sets the low 20 bits of a VGT_LS_HS_CONFIG value.
void packLsHsConfig(uint32_t* config, const HullStageInfo* hull, uint32_t patches);

// What a patch does not use sets no limit.
uint32_t maxPatchesPerThreadGroup(const void* hullBlock, const HullStageInfo* hull,
                                  uint32_t inputControlPointBytes, uint32_t availableVgprs,
                                  uint32_t availableLdsBytes);

// The constant buffer that the hull and domain programs read.
void buildTessellationConstants(uint32_t out[9], const HullStageInfo* hull,
                                uint32_t inputControlPointBytes, uint32_t patches);

}  // namespace qev::gpu
