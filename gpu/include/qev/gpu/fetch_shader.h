// A vertex, local or export program does not read its vertex buffers itself. It first calls a fetch
// shader, which loads each input into the vector registers that the program's header names. These
// functions write that routine:
//
//   uint32_t* routine = allocateOnGpu(computeVsFetchShaderSize(header));   // dword-aligned
//   uint32_t modifier;
//   generateVsFetchShaderDefault(routine, &modifier, header);
//   engine.setVertexShader(header, modifier, routine, layout);
//
// The routine may need more registers than the program. The modifier says so: hand it to the shader
// binding, or put it into the header once with applyFetchShaderModifier().
//
// All are pure functions. The scalar registers that the hardware initialises must lie within those
// that the program's header asks for.

#pragma once

#include <cstdint>

#include "qev/gpu/pipeline_stage_headers.h"
#include "qev/gpu/shader_binary.h"

namespace qev::gpu {

// What indexes an input's vertex buffer. The last two are the instance divided by either rate of
// DrawCommandBuffer::setInstanceStepRates(); the local stage has only the second.
enum class FetchMode : uint32_t { kVertex, kInstance, kInstanceStep0, kInstanceStep1 };

// ---- Routines from stage headers ----
//
// `modes` has an entry for each input; inputs beyond it are fetched by vertex. `remap` gives the
// semantic that each vertex-buffer slot holds; without it an input's semantic is its slot, and an
// input that it lacks reads slot `remapCount`. Neither table changes the size.

uint16_t computeVsFetchShaderSize(const VsStageHeader* header);
void generateVsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const VsStageHeader* header);
void generateVsFetchShader(uint32_t* dst, uint32_t* modifierOut, const VsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount);
void generateVsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const VsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount);
void generateVsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const VsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount);

uint16_t computeLsFetchShaderSize(const LsStageHeader* header);
void generateLsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const LsStageHeader* header);
void generateLsFetchShader(uint32_t* dst, uint32_t* modifierOut, const LsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount);
void generateLsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const LsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount);
void generateLsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const LsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount);

uint16_t computeEsFetchShaderSize(const EsStageHeader* header);
void generateEsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const EsStageHeader* header);
void generateEsFetchShader(uint32_t* dst, uint32_t* modifierOut, const EsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount);
void generateEsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const EsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount);
void generateEsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const EsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount);

// `block`, here and below, is the header's register block; see stage_registers.h.
void applyFetchShaderModifier(void* block, uint32_t modifier);
uint32_t makeFetchShaderModifier(uint32_t sgprBlocks, uint32_t vgprCount);

// ---- The steps, for routines that no header describes ----

// A header's `fetchControl` names the user-data registers that the routine adds to the indices.
// Register 0 stands for none.
using VertexOffsetRegister = RegisterField<0, 4, uint8_t>;
using InstanceOffsetRegister = RegisterField<4, 4, uint8_t>;

enum class FetchStageKind : uint16_t { kVertexOrExport = 0, kLocal = 1 };

struct FetchShaderBuildInfo {
  uint16_t size;  // bytes
  FetchStageKind stageKind;
  uint8_t firstSgpr;      // descriptors are loaded from this register on,
  uint8_t loadsPerGroup;  // this many at a time
  uint16_t modeCount;
  uint32_t modifier;
  uint32_t reserved;
  const FetchMode* modeTable;
  uint8_t inputCount;
  uint8_t vertexOffsetSgpr;
  uint8_t instanceOffsetSgpr;
  uint8_t pad;
  uint32_t slotCount;
  const VertexInputSemantic* inputs;
  const InputUsageSlot* slots;  // the last vertex-buffer table among them is the one read
  uint32_t remapCount;
  const uint32_t* remapTable;
};
static_assert(sizeof(FetchShaderBuildInfo) == 64);

// How many scalar registers the hardware initialises for a wave of the stage.
uint32_t countVsInitSgprs(const void* block);
uint32_t countEsInitSgprs(const void* block);
uint32_t countLsInitSgprs(const void* block);

// For the vertex, export and local stage. They leave the inputs, the slots and the remap table
// empty, for the caller to set.
void computeFetchShaderSize(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                            const FetchMode* modeTable, uint32_t modeCount,
                            uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr);
void computeEsFetchShaderInfo(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                              const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr);
void computeLsFetchShaderInfo(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                              const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr);

// The same without a modifier, for a program whose SGPRS field is `sgprBlocks` and which starts
// with `sgprCount` registers initialised. True if the routine needs one more block of eight.
bool initFetchShaderBuildInfo(FetchShaderBuildInfo* out, uint32_t inputCount, uint32_t sgprBlocks,
                              uint32_t sgprCount, const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr,
                              FetchStageKind stageKind);

uint32_t fetchShaderSizeFor(uint32_t inputCount, uint32_t loadsPerGroup, bool hasVertexOffset,
                            bool hasInstanceOffset);

void writeFetchShader(uint32_t* dst, const FetchShaderBuildInfo* info);

// Makes a routine of writeFetchShader() also store what it fetched, dword after dword, in the
// vertex's record of a buffer. `inputMask` has a bit for each input to store.
void appendFetchStoreCode(uint32_t* routine, const FetchShaderBuildInfo* info,
                          const uint32_t descriptor[4], uint32_t inputMask);

// The bytes that this adds. Unlike the mask above, this one has a bit for each stored component.
uint32_t fetchStoreExtraSize(uint32_t componentMask);

}  // namespace qev::gpu
