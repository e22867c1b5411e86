// Plans a fetch shader from a stage header: its registers, its size and its modifier.

#include "qev/gpu/fetch_shader.h"

#include <bit>

#include "addressing/arithmetic.h"
#include "qev/gpu/stage_registers.h"

namespace qev::gpu {
namespace {

// Of RSRC1.
using SgprBlocks = ProgramRegisters::SgprBlocks;
using VgprCompCount = RegisterField<24, 2>;

// Of RSRC2.
using ScratchEnable = RegisterField<0, 1>;
using UserSgprs = ProgramRegisters::UserSgprs;
using OffChipLds = RegisterField<7, 1>;
using StreamOutBases = RegisterField<8, 4>;
using StreamOutEnable = RegisterField<12, 1>;

// Expects the registers themselves and not the header around them. The stages share this layout,
// so one accessor serves them.
uint32_t rsrc2Of(const void* block) { return static_cast<const ProgramRegisters*>(block)->rsrc2; }

// What sets the three stages apart.
struct Stage {
  // Counts the scalar registers that are already taken when the program starts. Descriptors are
  // loaded behind them.
  uint32_t (*countInitSgprs)(const void* block);
  FetchStageKind kind;
};

// This stage and the export stage read their indices from the same registers and differ just in
// how the initial scalar registers are counted.
constexpr Stage kVertex = {countVsInitSgprs, FetchStageKind::kVertexOrExport};
constexpr Stage kExport = {countEsInitSgprs, FetchStageKind::kVertexOrExport};
constexpr Stage kLocal = {countLsInitSgprs, FetchStageKind::kLocal};

// Fills in what follows from the registers and the arguments. The usage slots, the inputs and the
// remap table stay empty here, and writeFetchShader() needs the first two, so planFor() or the
// caller has to add them.
FetchShaderBuildInfo plan(const Stage& stage, const void* block, uint32_t inputCount,
                          const FetchMode* modeTable, uint32_t modeCount, uint8_t vertexOffsetSgpr,
                          uint8_t instanceOffsetSgpr) {
  FetchShaderBuildInfo info;
  const uint32_t blocks = getSgprBlocks(block);
  const bool needsBlock =
      initFetchShaderBuildInfo(&info, inputCount, blocks, stage.countInitSgprs(block), modeTable,
                               modeCount, vertexOffsetSgpr, instanceOffsetSgpr, stage.kind);
  // A mode may ask for any of the four indices, so the hardware has to provide them all.
  const uint32_t vgprCount = modeTable != nullptr ? VgprCompCount::kMax : getVgprCompCount(block);
  // The routine runs on the program's own registers. When the descriptors find no room there, the
  // program has to be given one more block, and the modifier carries that.
  info.modifier = makeFetchShaderModifier(blocks + (needsBlock ? 1 : 0), vgprCount);
  return info;
}

// The info points into the memory behind the header, so the header must stay in place until the
// routine is written.
template <typename Header>
FetchShaderBuildInfo planFor(const Stage& stage, const Header* header,
                             const FetchMode* modes = nullptr, uint32_t modeCount = 0) {
  FetchShaderBuildInfo info = plan(stage, &header->registers, header->numInputs, modes, modeCount,
                                   VertexOffsetRegister::get(header->fetchControl),
                                   InstanceOffsetRegister::get(header->fetchControl));
  info.slotCount = header->common.getNumInputUsageSlots();
  // The usage slots start right behind the header and the input semantics right behind the last
  // slot, so a wrong slot count would shift the inputs too.
  info.slots = reinterpret_cast<const InputUsageSlot*>(header + 1);
  info.inputs = reinterpret_cast<const VertexInputSemantic*>(info.slots + info.slotCount);
  return info;
}

// Takes the info by value, so the remap table can be added without touching the caller's plan.
void generate(uint32_t* dst, uint32_t* modifierOut, FetchShaderBuildInfo info,
              const uint32_t* remap = nullptr, uint32_t remapCount = 0) {
  info.remapTable = remap;
  // The routine's writer tests the count alone, so a count without a table must become zero or a
  // null table would be searched.
  info.remapCount = remap != nullptr ? remapCount : 0;
  writeFetchShader(dst, &info);
  *modifierOut = info.modifier;
}

}  // namespace

// The base of all three counts: the user registers, and one more when scratch memory is on.
uint32_t countLsInitSgprs(const void* block) {
  return UserSgprs::get(rsrc2Of(block)) + ScratchEnable::get(rsrc2Of(block));
}

// Off-chip tessellation adds two registers and the ring offset is counted in any case. Eight user
// registers with scratch and off-chip on give 8 + 1 + 2 + 1 = 12.
uint32_t countEsInitSgprs(const void* block) {
  constexpr uint32_t kRingOffset = 1;
  return countLsInitSgprs(block) + 2 * OffChipLds::get(rsrc2Of(block)) + kRingOffset;
}

// Each enabled stream-out base takes a register, and so does each of the two features. Eight user
// registers, two bases and stream-out without scratch or off-chip give 8 + 2 + 1 + 1 = 12.
uint32_t countVsInitSgprs(const void* block) {
  const uint32_t rsrc2 = rsrc2Of(block);
  const uint32_t features = OffChipLds::get(rsrc2) + StreamOutEnable::get(rsrc2);
  // Counted once, whether one of the features is on or both.
  const uint32_t sharedByFeatures = features != 0 ? 1 : 0;
  return countLsInitSgprs(block) + std::popcount(StreamOutBases::get(rsrc2)) + features +
         sharedByFeatures;
}

// The two values are placed where RSRC1 has them, so the result can be merged into that register
// without shifting.
uint32_t makeFetchShaderModifier(uint32_t sgprBlocks, uint32_t vgprCount) {
  return SgprBlocks::encode(sgprBlocks) | VgprCompCount::encode(vgprCount);
}

// Clears both fields before merging, so applying the same modifier again changes nothing. The
// modifier must have no bits outside them, or it would disturb other settings of the program.
void applyFetchShaderModifier(void* block, uint32_t modifier) {
  uint32_t& rsrc1 = static_cast<ProgramRegisters*>(block)->rsrc1;
  rsrc1 = (rsrc1 & ~(SgprBlocks::kMask | VgprCompCount::kMask)) | modifier;
}

// Returns whether the program needs one more block of scalar registers. The caller has to act on
// that, as plan() does, because the modifier is left at zero here.
bool initFetchShaderBuildInfo(FetchShaderBuildInfo* out, uint32_t inputCount, uint32_t sgprBlocks,
                              uint32_t sgprCount, const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr,
                              FetchStageKind stageKind) {
  constexpr uint32_t kSgprsPerBlock = 8;
  constexpr uint32_t kSgprsPerDescriptor = 4;
  // Buffer instructions name a descriptor by its group of four registers, so it has to start at a
  // multiple of four: 10 taken registers give 12.
  const auto firstSgpr = static_cast<uint32_t>(roundUp(sgprCount, kSgprsPerDescriptor));
  // The field holds the number of blocks less one, so a value of 1 stands for 16 registers.
  const uint32_t owned = (sgprBlocks + 1) * kSgprsPerBlock;
  // With 16 registers owned and 14 taken, the first free group would start at 16, behind the last
  // owned register, so a block is added. With 10 taken, registers 12 to 15 are still free.
  const bool needsBlock = owned <= firstSgpr;
  // Both bounds are multiples of four, so the division is exact and gives at least one.
  // fetchShaderSizeFor() divides by this, and the loop over the groups advances by it.
  const uint32_t loads = (needsBlock ? kSgprsPerBlock : owned - firstSgpr) / kSgprsPerDescriptor;

  *out = {};
  out->size = fetchShaderSizeFor(inputCount, loads, vertexOffsetSgpr != 0, instanceOffsetSgpr != 0);
  out->stageKind = stageKind;
  out->firstSgpr = firstSgpr;
  out->loadsPerGroup = loads;
  out->modeCount = modeCount;
  out->modeTable = modeTable;
  out->inputCount = inputCount;
  out->vertexOffsetSgpr = vertexOffsetSgpr;
  out->instanceOffsetSgpr = instanceOffsetSgpr;
  return needsBlock;
}

// Replaces the whole info, so the usage slots, inputs and any remap table have to be set after
// this call and before the routine is written.
void computeFetchShaderSize(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                            const FetchMode* modeTable, uint32_t modeCount,
                            uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr) {
  *out =
      plan(kVertex, block, inputCount, modeTable, modeCount, vertexOffsetSgpr, instanceOffsetSgpr);
}

// Counts the initial registers for the export stage, so the descriptors may start elsewhere than
// for a vertex stage with equal registers.
void computeEsFetchShaderInfo(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                              const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr) {
  *out =
      plan(kExport, block, inputCount, modeTable, modeCount, vertexOffsetSgpr, instanceOffsetSgpr);
}

// Marks the info as local, which decides the register that a stepped instance index is read from.
void computeLsFetchShaderInfo(FetchShaderBuildInfo* out, const void* block, uint32_t inputCount,
                              const FetchMode* modeTable, uint32_t modeCount,
                              uint8_t vertexOffsetSgpr, uint8_t instanceOffsetSgpr) {
  *out =
      plan(kLocal, block, inputCount, modeTable, modeCount, vertexOffsetSgpr, instanceOffsetSgpr);
}

// Neither modes nor a remap table change the size, as they merely select registers and slots. This
// size therefore holds for all four vertex generators below.
uint16_t computeVsFetchShaderSize(const VsStageHeader* header) {
  return planFor(kVertex, header).size;
}

// The destination needs computeVsFetchShaderSize() bytes. The modifier has to reach the program's
// registers through applyFetchShaderModifier(), or the routine may use registers that the program
// doesn't own.
void generateVsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const VsStageHeader* header) {
  generate(dst, modifierOut, planFor(kVertex, header));
}

// Modes are given in the order of the header's inputs. A table, even one that asks for vertex
// indices alone, raises the vertex register count to its maximum.
void generateVsFetchShader(uint32_t* dst, uint32_t* modifierOut, const VsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount) {
  generate(dst, modifierOut, planFor(kVertex, header, modes, modeCount));
}

// A null remap table gives the same routine as the default form, whatever the count says.
void generateVsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const VsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kVertex, header), remap, remapCount);
}

// The two tables are indexed differently: modes by input, the remap table by slot of the vertex
// buffer table.
void generateVsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const VsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kVertex, header, modes, modeCount), remap, remapCount);
}

// Covers the local generators in the same way, whatever tables they are given.
uint16_t computeLsFetchShaderSize(const LsStageHeader* header) {
  return planFor(kLocal, header).size;
}

void generateLsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const LsStageHeader* header) {
  generate(dst, modifierOut, planFor(kLocal, header));
}

// Passing null modes gives the default routine, with the header's own vertex register count.
void generateLsFetchShader(uint32_t* dst, uint32_t* modifierOut, const LsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount) {
  generate(dst, modifierOut, planFor(kLocal, header, modes, modeCount));
}

void generateLsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const LsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kLocal, header), remap, remapCount);
}

// The tables are read during the call and the routine keeps no pointer to them.
void generateLsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const LsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kLocal, header, modes, modeCount), remap, remapCount);
}

// The ring offset counts as a taken register here, which can push the descriptors up by a group
// and so change the number of waits.
uint16_t computeEsFetchShaderSize(const EsStageHeader* header) {
  return planFor(kExport, header).size;
}

void generateEsFetchShaderDefault(uint32_t* dst, uint32_t* modifierOut,
                                  const EsStageHeader* header) {
  generate(dst, modifierOut, planFor(kExport, header));
}

// Stepped modes use the same index registers as in the vertex stage.
void generateEsFetchShader(uint32_t* dst, uint32_t* modifierOut, const EsStageHeader* header,
                           const FetchMode* modes, uint32_t modeCount) {
  generate(dst, modifierOut, planFor(kExport, header, modes, modeCount));
}

void generateEsFetchShaderRemap(uint32_t* dst, uint32_t* modifierOut, const EsStageHeader* header,
                                const uint32_t* remap, uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kExport, header), remap, remapCount);
}

// The remap count also becomes the routine's trailing word, in place of the input count.
void generateEsFetchShaderModesRemap(uint32_t* dst, uint32_t* modifierOut,
                                     const EsStageHeader* header, const FetchMode* modes,
                                     uint32_t modeCount, const uint32_t* remap,
                                     uint32_t remapCount) {
  generate(dst, modifierOut, planFor(kExport, header, modes, modeCount), remap, remapCount);
}

}  // namespace qev::gpu
