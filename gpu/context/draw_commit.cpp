// ConstantUpdateEngine: the packets around a draw, which keep the two engines in step.
//
//   constant engine                        draw engine
//   payloads, written by the bindings      shader setups and user data
//   wait until few enough draws ahead
//   dumps into the rings
//   count them                     ---->   wait for that count
//                                          the draw
//                                  <----   count it
//
// A draw that dumps nothing leaves the counters alone. Each wait lets the constant engine be a
// quarter of a ring ahead, and it writes at most half a ring before the next, so it never reaches
// an entry that a draw still reads.

#include <array>
#include <span>

#include "patch.h"
#include "qev/gpu/constant_update_engine.h"
#include "qev/gpu/stage_registers.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kWaitDwords = 2;

// Of `activeStages`.
using TessellationEnabled = RegisterFlag<0>;
using GeometryEnabled = RegisterFlag<5>;

}  // namespace

void ConstantUpdateEngine::preDraw() {
  uint32_t* wait = beginWork();
  writePixelInputs();
  prepareStage(ShaderStage::kPixel);
  prepareStage(ShaderStage::kVertex);
  if (GeometryEnabled::get(activeStages)) {
    prepareStage(ShaderStage::kGeometry);
    prepareStage(ShaderStage::kExport);
  }
  if (TessellationEnabled::get(activeStages)) {
    prepareStage(ShaderStage::kHull);
    prepareStage(ShaderStage::kLocal);
  }
  finishWork(wait);
}

void ConstantUpdateEngine::preDispatch() {
  uint32_t* wait = beginWork();
  prepareStage(ShaderStage::kCompute);
  finishWork(wait);
}

void ConstantUpdateEngine::postDraw() {
  if (ceIncrementPending_) {
    drawBuffer->incrementDeCounter();
    ceIncrementPending_ = false;
    constantBufferUsed_ = true;
  }
}

// The wait has to precede the dumps, but only they tell whether it is needed. Returns it, or null.
uint32_t* ConstantUpdateEngine::beginWork() {
  ceIncrementPending_ = false;
  if (!constantBuffer->reserve(kWaitDwords)) {
    return nullptr;
  }
  uint32_t* wait = constantBuffer->cursor;
  constantBuffer->waitOnDeCounterDiff(ringEntries_ / 4);
  return wait;
}

void ConstantUpdateEngine::writePixelInputs() {
  const auto* ps = static_cast<const PsStageHeader*>(getShader(ShaderStage::kPixel));
  const bool changed =
      shadersDirty_.contains(ShaderStage::kPixel) || shadersDirty_.contains(ShaderStage::kVertex);
  if (!changed || ps == nullptr || ps->numInputs == 0) {
    return;
  }
  if (pixelInputOverride != nullptr) {
    drawBuffer->setPsInputControls(pixelInputOverride, ps->numInputs);
    return;
  }

  std::span<const InterpolantSemantic> exports;
  if (const auto* vs = static_cast<const VsStageHeader*>(getShader(ShaderStage::kVertex))) {
    exports = vs->getExports();
  }
  std::array<uint32_t, UINT8_MAX> controls;
  buildVertexInputRemapTable(controls.data(), exports.data(), exports.size(),
                             ps->getInputs().data(), ps->numInputs);
  drawBuffer->setPsInputControls(controls.data(), ps->numInputs);
}

void ConstantUpdateEngine::prepareStage(ShaderStage stage) {
  const StageState::Shader& shader = stages[stage].shader;
  if (prefetchShaders && shadersDirty_.contains(stage)) {
    drawBuffer->prefetchIntoL2(uint64_t{shader.programAddress256} << 8, shader.programBytes);
  }
  if (stagesTouched_.contains(stage) && shader.slotCount != 0) {
    commitStage(stage);
  }
  shadersDirty_.remove(stage);
  stagesTouched_.remove(stage);
}

void ConstantUpdateEngine::finishWork(uint32_t* wait) {
  constexpr uint32_t kInvalidateScalarCache = 0x8000000;
  if (globalTableDirty_) {
    drawBuffer->writeDataToMemory(globalTableAddress_, globalTable_.data(), globalTable_.size(),
                                  CachePolicy::kLru, /*writeConfirm=*/true);
    drawBuffer->flushAndInvalidateCaches(0, kInvalidateScalarCache, /*engine=*/true);
    globalTableDirty_ = false;
  }
  if (ceIncrementPending_) {
    constantBuffer->incrementCeCounter();
    drawBuffer->waitOnCeCounter();
  }
  if (!waitNeeded_ && wait != nullptr) {
    patchAt<ConstantCommandBuffer>(wait, kWaitDwords).insertNop(kWaitDwords);
  }
  waitNeeded_ = false;
}

}  // namespace qev::gpu
