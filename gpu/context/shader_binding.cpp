// ConstantUpdateEngine: the shaders of the seven stages, and the geometry mode.

#include <cstddef>
#include <cstring>
#include <span>

#include "qev/gpu/constant_update_engine.h"
#include "qev/gpu/fetch_shader.h"
#include "qev/gpu/stage_registers.h"
#include "resources/stage_header_start.h"
#include "usage_types.h"

namespace qev::gpu {
namespace {

// What the helpers below must know of a stage to work on its header through an untyped pointer.
struct StageTraits {
  uint32_t headerBytes;  // The input-usage slots follow.
  // The registers behind the program's own, which the short form of the setup does not write. A
  // geometry stage compares its companion's.
  uint32_t stateBytes;
  uint32_t fetchControlOffset;  // 0 for a stage that fetches no vertices.
};

// Counts what a register block holds beyond the program registers it shares with the other stages.
template <typename Registers>
constexpr uint32_t kStateBytes = sizeof(Registers) - sizeof(ProgramRegisters);

// The rows must follow the order of ShaderStage, by which they are looked up. Stages with no state
// bytes are set up by one form of packet only, so nothing of theirs is compared.
constexpr PerStage<StageTraits> kStageTraits = {{
    {sizeof(CsStageHeader), 0, 0},
    {sizeof(PsStageHeader), kStateBytes<PsStageRegisters>, 0},
    {sizeof(VsStageHeader), kStateBytes<VsStageRegisters>, offsetof(VsStageHeader, fetchControl)},
    {sizeof(GsStageHeader), kStateBytes<VsStageRegisters>, 0},
    {sizeof(EsStageHeader), 0, offsetof(EsStageHeader, fetchControl)},
    {sizeof(HsStageHeader), kStateBytes<HsStageRegisters>, 0},
    {sizeof(LsStageHeader), 0, offsetof(LsStageHeader, fetchControl)},
}};

const uint8_t* bytesOf(const void* header) { return static_cast<const uint8_t*>(header); }

// The span points into the header itself and adoptShader stores that pointer, so the header must
// stay in memory for as long as it is bound. The header must not be null.
std::span<const InputUsageSlot> slotsOf(ShaderStage stage, const void* header) {
  const uint8_t* first = bytesOf(header) + kStageTraits[stage].headerBytes;
  return {reinterpret_cast<const InputUsageSlot*>(first),
          StageHeaderStart::of(header).common.getNumInputUsageSlots()};
}

// Finds the registers that canUpdate compares. They start right behind StageHeaderStart, which
// ends with the program registers; a difference in those alone does not rule out the short form.
const uint8_t* stateOf(ShaderStage stage, const void* header) {
  if (stage == ShaderStage::kGeometry) {
    header = static_cast<const GsStageHeader*>(header)->getCompanion();
  }
  return bytesOf(header) + sizeof(StageHeaderStart);
}

// Matches the whole value rather than single bits. 0x145 is tessellation with the off-chip bit and
// gives the local stage, just as 0x45 does, while a combination that is not listed gives nothing.
std::optional<ShaderStage> firstFetchingStage(uint32_t activeStages) {
  constexpr uint32_t kVertexOnly = 0;
  constexpr uint32_t kGeometry = 0xB0;
  constexpr uint32_t kTessellation = 0x45;
  constexpr uint32_t kTessellationAndGeometry = 0xAD;
  constexpr uint32_t kOffChip = 0x100;
  switch (activeStages) {
    case kVertexOnly:
      return ShaderStage::kVertex;
    case kGeometry:
      return ShaderStage::kExport;
    case kTessellation:
    case kTessellation | kOffChip:
    case kTessellationAndGeometry:
    case kTessellationAndGeometry | kOffChip:
      return ShaderStage::kLocal;
    default:
      return std::nullopt;
  }
}

// Where a draw's offsets go. Zero can mean none because register 0 of a fetching stage is where
// pointAtFetchShader writes.
struct OffsetRegisters {
  ShaderStage stage = ShaderStage::kVertex;
  uint8_t vertex = 0;  // 0 for none.
  uint8_t instance = 0;
};

// Reads the fetch-control byte in the header of the stage that fetches vertices. With an unknown
// stage combination or no shader bound there, both registers come back as 0, which callers take as
// nothing to write.
OffsetRegisters findOffsetRegisters(const ConstantUpdateEngine& engine) {
  const std::optional<ShaderStage> stage = firstFetchingStage(engine.activeStages);
  if (!stage || engine.getShader(*stage) == nullptr) {
    return {};
  }
  // The three stages that firstFetchingStage can return all have a nonzero offset in kStageTraits,
  // so this never reads the header's first byte by mistake.
  const uint8_t control =
      bytesOf(engine.getShader(*stage))[kStageTraits[*stage].fetchControlOffset];
  return {*stage, VertexOffsetRegister::get(control), InstanceOffsetRegister::get(control)};
}

}  // namespace

// Gives the engine's own layout for a stage, for callers that have none to pass. It has to run
// before the new shader is adopted, because it compares against the current binding. A null header
// leaves the layout as it was.
const ResourceLayout* ConstantUpdateEngine::prepareLayout(ShaderStage stage, const void* header) {
  ResourceLayout* layout = &layouts[stage];
  const StageState::Shader& bound = stages[stage].shader;
  // The same header is not enough to skip the work: if it was bound with a caller's layout, the
  // engine's own may still describe an earlier shader.
  if (header != nullptr && (header != bound.header || layout != bound.layout)) {
    const std::span<const InputUsageSlot> slots = slotsOf(stage, header);
    applyShaderResourceTable(layout, slots.data(), slots.size());
  }
  return layout;
}

// Whether the stage's registers already hold all that the short form of the setup leaves out.
bool ConstantUpdateEngine::canUpdate(ShaderStage stage, const void* header) const {
  // Callers must ask before adoptShader, which replaces the header that serves as the old side of
  // the comparison.
  const void* old = getShader(stage);
  // Leaving boundShaders_ forces the full setup even for an unchanged shader; disableGsMode uses
  // this for the geometry stage.
  if (!boundShaders_.contains(stage) || header == nullptr || old == nullptr) {
    return false;
  }
  return std::memcmp(stateOf(stage, header), stateOf(stage, old), kStageTraits[stage].stateBytes) ==
         0;
}

// All of a binding but its packets. Returns whether the stage now has a shader.
bool ConstantUpdateEngine::adoptShader(ShaderStage stage, const void* header,
                                       const ResourceLayout* layout) {
  // The stage stays in boundShaders_, since its registers still hold what was written last.
  // setPixelShader relies on that to tell a stage already switched off from one never set up.
  if (header == nullptr) {
    stages[stage].shader = {};
    shadersDirty_.remove(stage);
    return false;
  }
  const StageHeaderStart start = StageHeaderStart::of(header);
  const std::span<const InputUsageSlot> slots = slotsOf(stage, header);
  // The slots are scanned for the extended size once here, so that commits need only read the
  // stored count.
  stages[stage].shader = {
      .header = header,
      .layout = layout,
      .slots = slots.data(),
      .slotCount = static_cast<uint16_t>(slots.size()),
      .extendedDwords = countExtendedDwords(slots),
      .programAddress256 = start.program.addressLow,
      .programBytes = StageHeaderCommon::ProgramSize::get(start.common.sizeAndSlots)};
  boundShaders_.add(stage);
  shadersDirty_.add(stage);
  // User data written for the previous shader followed another layout, so all of it has to be
  // written again.
  touchAllUserData(stage);
  return true;
}

// The pointer goes to register 0, and a null fetch shader leaves that register alone.
void ConstantUpdateEngine::pointAtFetchShader(ShaderStage stage, const void* fetchShader) {
  if (fetchShader != nullptr) {
    drawBuffer->setPointerInUserData(stage, 0, gpuAddress(fetchShader));
  }
}

void ConstantUpdateEngine::setVertexShader(const VsStageHeader* vs, uint32_t fetchModifier,
                                           const void* fetchShader, const ResourceLayout* layout) {
  // Decided before adoptShader overwrites the old header; the other setters with a short form keep
  // the same order.
  const bool updates = canUpdate(ShaderStage::kVertex, vs);
  // Dropped on any change of the vertex or pixel shader, even to null.
  pixelInputOverride = nullptr;
  if (!adoptShader(ShaderStage::kVertex, vs, layout)) {
    return;
  }
  if (updates) {
    drawBuffer->updateVsShader(&vs->registers, fetchModifier);
  } else {
    drawBuffer->setVsShader(&vs->registers, fetchModifier);
  }
  pointAtFetchShader(ShaderStage::kVertex, fetchShader);
}

// Unlike the other setters, this one writes a packet for a null shader too, passing null registers
// to switch the stage off.
void ConstantUpdateEngine::setPixelShader(const PsStageHeader* ps, const ResourceLayout* layout) {
  constexpr ShaderStage kStage = ShaderStage::kPixel;
  // Going from a shader to null takes the full form, since a shader is still bound. A second null
  // in a row finds none bound and takes the short form.
  const bool staysOff =
      ps == nullptr && getShader(kStage) == nullptr && boundShaders_.contains(kStage);
  const bool updates = staysOff || canUpdate(kStage, ps);
  pixelInputOverride = nullptr;
  const PsStageRegisters* registers = adoptShader(kStage, ps, layout) ? &ps->registers : nullptr;
  if (updates) {
    drawBuffer->updatePsShader(registers);
  } else {
    drawBuffer->setPsShader(registers);
  }
}

// A null shader clears the binding but writes no packet. There is no short form to choose here.
void ConstantUpdateEngine::setComputeShader(const CsStageHeader* cs, const ResourceLayout* layout) {
  if (adoptShader(ShaderStage::kCompute, cs, layout)) {
    drawBuffer->setCsShader(&cs->registers);
  }
}

void ConstantUpdateEngine::setEsShader(const EsStageHeader* es, uint32_t ldsSize,
                                       uint32_t fetchModifier, const void* fetchShader,
                                       const ResourceLayout* layout) {
  if (!adoptShader(ShaderStage::kExport, es, layout)) {
    return;
  }
  // The size is patched into a copy, so the header stays unchanged and can be bound again with
  // another size. An ldsSize of 0 keeps the value from the header.
  ProgramRegisters registers = es->registers;
  if (ldsSize != 0) {
    setEsLdsSize(&registers, ldsSize);
  }
  drawBuffer->setEsShader(&registers, fetchModifier);
  pointAtFetchShader(ShaderStage::kExport, fetchShader);
}

// Binds two stages: the geometry shader and then its companion as the vertex shader. A null shader
// clears the geometry stage and leaves the vertex stage as it is.
void ConstantUpdateEngine::setGsShader(const GsStageHeader* gs, const ResourceLayout* layout) {
  const bool updates = canUpdate(ShaderStage::kGeometry, gs);
  if (!adoptShader(ShaderStage::kGeometry, gs, layout)) {
    return;
  }
  if (updates) {
    drawBuffer->setGsShaderVariant(&gs->registers);
  } else {
    drawBuffer->setGsShader(&gs->registers);
  }
  const VsStageHeader* companion = gs->getCompanion();
  // The companion fetches no vertices here, hence no modifier and no fetch shader. prepareLayout
  // runs as an argument, so it still sees the old vertex binding.
  setVertexShader(companion, 0, nullptr, prepareLayout(ShaderStage::kVertex, companion));
}

void ConstantUpdateEngine::setLsShader(const LsStageHeader* ls, uint32_t fetchModifier,
                                       const void* fetchShader, const ResourceLayout* layout) {
  // The test only avoids forming an address from a null header; the callee clears the binding and
  // does not use the registers in that case.
  setLsShaderRegisters(ls, ls != nullptr ? &ls->registers : nullptr, fetchModifier, fetchShader,
                       layout);
}

// Takes the registers apart from the header so that bindTessellation can write a patched copy
// while the binding still records the original header.
void ConstantUpdateEngine::setLsShaderRegisters(const LsStageHeader* ls,
                                                const ProgramRegisters* registers,
                                                uint32_t fetchModifier, const void* fetchShader,
                                                const ResourceLayout* layout) {
  if (adoptShader(ShaderStage::kLocal, ls, layout)) {
    drawBuffer->setLsShader(registers, fetchModifier);
    pointAtFetchShader(ShaderStage::kLocal, fetchShader);
  }
}

void ConstantUpdateEngine::setHsShader(const HsStageHeader* hs, uint32_t lsHsConfig,
                                       const ResourceLayout* layout) {
  bindHull(hs, lsHsConfig, std::nullopt, layout);
}

void ConstantUpdateEngine::setHsShaderWithDistributionMode(const HsStageHeader* hs,
                                                           uint32_t lsHsConfig, uint32_t mode,
                                                           const ResourceLayout* layout) {
  bindHull(hs, lsHsConfig, mode, layout);
}

// Both hull setters and the tessellation path meet here to choose between the full setup and the
// variant.
void ConstantUpdateEngine::bindHull(const HsStageHeader* hs, uint32_t lsHsConfig,
                                    std::optional<uint32_t> mode, const ResourceLayout* layout) {
  // A null hull gets zeroed registers just to reach adoptShader, which clears the binding before
  // anything is written.
  HsStageRegisters registers = hs != nullptr ? hs->registers : HsStageRegisters{};
  if (mode) {
    setDistributionMode(&registers, *mode);
  }
  // canUpdate compares headers only. The configuration and the mode come from the caller and are
  // not part of that comparison, so they are checked against the values last used.
  const bool useVariant = canUpdate(ShaderStage::kHull, hs) && lsHsConfig == lsHsConfig_ &&
                          mode.value_or(0) == distributionMode_;
  // Stored only after the comparison above, which needs the previous mode.
  distributionMode_ = mode.value_or(0);
  setHsShaderRegisters(hs, &registers, lsHsConfig, useVariant, layout);
}

void ConstantUpdateEngine::setHsShaderRegisters(const HsStageHeader* hs,
                                                const HsStageRegisters* registers,
                                                uint32_t lsHsConfig, bool useVariant,
                                                const ResourceLayout* layout) {
  if (!adoptShader(ShaderStage::kHull, hs, layout)) {
    return;
  }
  // Kept for the next comparison in bindHull, which must therefore read it before calling here.
  lsHsConfig_ = lsHsConfig;
  if (useVariant) {
    drawBuffer->setHsShaderVariant(registers, &lsHsConfig);
  } else {
    drawBuffer->setHsShader(registers, &lsHsConfig);
  }
}

void ConstantUpdateEngine::setLsHsShaders(const LsStageHeader* ls, uint32_t fetchModifier,
                                          const void* fetchShader, const ResourceLayout* lsLayout,
                                          const HsStageHeader* hs, uint32_t patches,
                                          const ResourceLayout* hsLayout) {
  bindTessellation(ls, fetchModifier, fetchShader, lsLayout, hs, patches, hsLayout, std::nullopt);
}

void ConstantUpdateEngine::setLsHsShadersWithOverride(
    const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
    const ResourceLayout* lsLayout, const HsStageHeader* hs, uint32_t patches,
    const ResourceLayout* hsLayout, uint32_t distributionMode) {
  bindTessellation(ls, fetchModifier, fetchShader, lsLayout, hs, patches, hsLayout,
                   distributionMode);
}

// The two stages depend on each other: the local stage's LDS size is worked out from the hull's
// info and the patch count, so both are bound together or both are cleared.
void ConstantUpdateEngine::bindTessellation(const LsStageHeader* ls, uint32_t fetchModifier,
                                            const void* fetchShader, const ResourceLayout* lsLayout,
                                            const HsStageHeader* hs, uint32_t patches,
                                            const ResourceLayout* hsLayout,
                                            std::optional<uint32_t> mode) {
  if (ls == nullptr || hs == nullptr) {
    adoptShader(ShaderStage::kLocal, nullptr, nullptr);
    adoptShader(ShaderStage::kHull, nullptr, nullptr);
    return;
  }
  ProgramRegisters registers = ls->registers;
  // The choice depends on the hull, not on the local shader, because it is the hull's output that
  // may go off chip.
  const auto setLdsSize = isHullOffchip(&hs->registers) ? setLsLdsSizeInputOnly : setLsLdsSize;
  setLdsSize(&registers, &hs->info, ls->controlPointBytes, patches);
  setLsShaderRegisters(ls, &registers, fetchModifier, fetchShader, lsLayout);

  uint32_t config = 0;
  // Packed from the same patch count as the LDS size. A new count that changes the configuration
  // also makes bindHull use the full setup.
  packLsHsConfig(&config, &hs->info, patches);
  bindHull(hs, config, mode, hsLayout);
}

void ConstantUpdateEngine::setGsModeCached(uint32_t cutMode, uint32_t esVertsPerSubgroup,
                                           uint32_t gsPrimsPerSubgroup) {
  // One word stands for all three settings: 1, 64 and 32 give 0x420020. The two counts must stay
  // below 2048, or they would run into the field above and different settings could look equal.
  const uint32_t mode = cutMode << 22 | esVertsPerSubgroup << 11 | gsPrimsPerSubgroup;
  // A stale cache writes the mode again even when the settings match.
  if (mode == cachedGsMode_ && !cachedGsModeIsStale_) {
    return;
  }
  // A mode already on is switched off before the new one is enabled; after disableGsMode there is
  // none, and this step is skipped.
  if (cachedGsMode_ != kNoGsMode) {
    drawBuffer->disableGsMode();
  }
  drawBuffer->enableGsModeOnChip(cutMode, esVertsPerSubgroup, gsPrimsPerSubgroup);
  cachedGsMode_ = mode;
  cachedGsModeIsStale_ = false;
  esVertsPerSubgroup_ = static_cast<uint16_t>(esVertsPerSubgroup);
}

void ConstantUpdateEngine::disableGsMode() {
  // The shader itself stays bound, but its next setup must be the full one, because canUpdate now
  // refuses the stage.
  boundShaders_.remove(ShaderStage::kGeometry);
  cachedGsMode_ = kNoGsMode;
  drawBuffer->disableGsMode();
}

// Writes only the offsets for which the shader has a register; others are dropped without notice,
// so callers can ask isVertexOrInstanceOffsetEnabled first.
void ConstantUpdateEngine::setVertexAndInstanceOffset(uint32_t vertexOffset,
                                                      uint32_t instanceOffset) {
  const OffsetRegisters registers = findOffsetRegisters(*this);
  if (registers.vertex != 0) {
    drawBuffer->setUserData(registers.stage, registers.vertex, vertexOffset);
  }
  if (registers.instance != 0) {
    drawBuffer->setUserData(registers.stage, registers.instance, instanceOffset);
  }
}

bool ConstantUpdateEngine::isVertexOrInstanceOffsetEnabled() const {
  const OffsetRegisters registers = findOffsetRegisters(*this);
  return registers.vertex != 0 || registers.instance != 0;
}

}  // namespace qev::gpu
