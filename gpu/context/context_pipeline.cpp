// GraphicsContext: the geometry and tessellation pipeline.

#include <numeric>

#include "qev/gpu/graphics_context.h"

namespace qev::gpu {
namespace {

// Where shaders expect the rings in the global table.
enum GlobalIndex : uint32_t {
  kEsGsWrite = 2,
  kEsGsRead = 3,
  kFirstGsVsWrite = 4,  // One for each stream.
  // Follows the four write rings, which take 4 to 7 for streams 0 to 3.
  kGsVsRead = 8,
  kTessellationFactors = 9,
};

// The less that a primitive emits, the higher the mode.
uint32_t cutModeOf(const GsStageHeader& gs) {
  using StatesCutMode = RegisterFlag<1>;
  using CutMode = RegisterField<4, 2>;
  const uint8_t geometryMode = gs.getCompanion()->geometryMode;
  // A mode stated by the shader wins over the computed one. For a geometryMode of 0x22, bit 1 is
  // set and bits 4 and 5 hold 2, so the result is 2.
  if (StatesCutMode::get(geometryMode)) {
    return CutMode::get(geometryMode);
  }

  // Sums the vertex sizes of all streams, in 64 bits so that neither sum nor product wraps at 32.
  // With 32 vertices of 12 dwords in total, the output is 384 dwords and the mode 1.
  const uint64_t outputDwords =
      GsStageHeader::MaxOutputVertices::get(gs.shape) *
      std::accumulate(gs.streamVertexDwords.begin(), gs.streamVertexDwords.end(), uint64_t{0});
  // The limits are inclusive: 128 dwords still give mode 3, 129 give 2, 512 give 1 and 513 give 0.
  if (outputDwords <= 128) {
    return 3;
  }
  if (outputDwords <= 256) {
    return 2;
  }
  return outputDwords <= 512 ? 1 : 0;
}

}  // namespace

// Describes the same memory twice, once for reading and once for writing. The qualified call at
// the end passes the full 32-bit item size and leaves engine.esGsRingItemSize_ as it is, unlike
// this class's own setter.
void GraphicsContext::setEsGsRingBuffer(uint64_t address, uint32_t bytes, uint32_t itemSize) {
  Buffer descriptor;
  descriptor.initAsEsGsReadBuffer(address, bytes);
  engine.setGlobalDescriptor(kEsGsRead, &descriptor);
  descriptor.initAsEsGsWriteBuffer(address, bytes);
  engine.setGlobalDescriptor(kEsGsWrite, &descriptor);
  DrawCommandBuffer::setEsGsRingItemSize(itemSize);
}

// The engine keeps its own copy of the size besides the recorded one. clearStageState sets that
// copy to 0, so it has to be given again after a reset.
void GraphicsContext::setEsGsRingItemSize(uint16_t itemSize) {
  engine.esGsRingItemSize_ = itemSize;
  DrawCommandBuffer::setEsGsRingItemSize(itemSize);
}

// itemSizes must hold four entries, one for each stream, even if some streams go unused.
void GraphicsContext::setGsVsRingBuffers(uint64_t address, uint32_t bytes,
                                         const uint32_t itemSizes[4], uint32_t maxVertexCount) {
  constexpr uint32_t kStreams = 4;
  Buffer descriptor;
  descriptor.initAsGsVsReadBuffer(address, bytes);
  engine.setGlobalDescriptor(kGsVsRead, &descriptor);
  for (uint32_t stream = 0; stream < kStreams; ++stream) {
    descriptor.initAsGsVsWriteBuffer(address, stream, itemSizes, maxVertexCount);
    engine.setGlobalDescriptor(kFirstGsVsWrite + stream, &descriptor);
  }
  setGsVsRingSizes(itemSizes, maxVertexCount);
}

// The size is fixed, so the caller has to provide 131072 bytes at this address.
void GraphicsContext::setTessellationFactorBuffer(uint64_t address) {
  constexpr uint32_t kBytes = 128 * 1024;
  Buffer descriptor;
  descriptor.initAsTessFactorBuffer(address, kBytes);
  engine.setGlobalDescriptor(kTessellationFactors, &descriptor);
}

// Binds the same 36 bytes to slot 19 of both stages, so a later binding to that slot in either
// stage replaces them. The caller names the domain stage, while the hull stage is fixed.
void GraphicsContext::setTessellationDataConstantBuffer(uint64_t address, ShaderStage domainStage) {
  constexpr uint32_t kBytes = 36;
  constexpr uint32_t kSlot = 19;
  Buffer descriptor;
  descriptor.initAsConstantBuffer(address, kBytes);
  engine.setConstantBuffer(ShaderStage::kHull, kSlot, &descriptor);
  engine.setConstantBuffer(domainStage, kSlot, &descriptor);
}

// Prepares both layouts on the spot. C++ leaves the order of the two prepareLayout calls open, so
// neither may depend on the other.
void GraphicsContext::setLsHsShaders(const LsStageHeader* ls, uint32_t fetchModifier,
                                     const void* fetchShader, const HsStageHeader* hs,
                                     uint32_t patches) {
  engine.setLsHsShaders(ls, fetchModifier, fetchShader,
                        engine.prepareLayout(ShaderStage::kLocal, ls), hs, patches,
                        engine.prepareLayout(ShaderStage::kHull, hs));
}

void GraphicsContext::setLsHsShadersWithOverride(const LsStageHeader* ls, uint32_t fetchModifier,
                                                 const void* fetchShader, const HsStageHeader* hs,
                                                 uint32_t patches, uint32_t distributionMode) {
  engine.setLsHsShadersWithOverride(ls, fetchModifier, fetchShader,
                                    engine.prepareLayout(ShaderStage::kLocal, ls), hs, patches,
                                    engine.prepareLayout(ShaderStage::kHull, hs), distributionMode);
}

// Skips prepareLayout, for callers that already hold both layouts. Each layout must belong to the
// shader it is passed with.
void GraphicsContext::setLsHsShadersWithTables(const LsStageHeader* ls, uint32_t fetchModifier,
                                               const void* fetchShader,
                                               const ResourceLayout* lsLayout,
                                               const HsStageHeader* hs, uint32_t patches,
                                               const ResourceLayout* hsLayout) {
  engine.setLsHsShaders(ls, fetchModifier, fetchShader, lsLayout, hs, patches, hsLayout);
}

void GraphicsContext::setLsHsShadersWithTablesAndOverride(
    const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
    const ResourceLayout* lsLayout, const HsStageHeader* hs, uint32_t patches,
    const ResourceLayout* hsLayout, uint32_t distributionMode) {
  engine.setLsHsShadersWithOverride(ls, fetchModifier, fetchShader, lsLayout, hs, patches, hsLayout,
                                    distributionMode);
}

// A null gs reaches prepareLayout too, before setGsShaderWithTable turns geometry mode off.
void GraphicsContext::setGsShader(const GsStageHeader* gs) {
  setGsShaderWithTable(gs, engine.prepareLayout(ShaderStage::kGeometry, gs));
}

void GraphicsContext::setGsShaderOnChip(const GsStageHeader* gs, uint32_t gsPrimsPerSubgroup) {
  setGsShaderOnChipWithTable(gs, gsPrimsPerSubgroup,
                             engine.prepareLayout(ShaderStage::kGeometry, gs));
}

void GraphicsContext::setGsShaderWithTable(const GsStageHeader* gs, const ResourceLayout* layout) {
  if (gs == nullptr) {
    engine.disableGsMode();
    return;
  }
  enableGsMode(cutModeOf(*gs));
  // enableGsMode bypasses the engine's cached mode. Unless that is marked stale, a later
  // setGsModeCached could take an outdated value for the current one.
  engine.cachedGsModeIsStale_ = true;
  engine.setGsShader(gs, layout);
}

// Unlike the off-chip variant, this sets the mode through the engine's cache, together with the
// subgroup limits. A null gs turns the mode off and binds no shader.
void GraphicsContext::setGsShaderOnChipWithTable(const GsStageHeader* gs,
                                                 uint32_t gsPrimsPerSubgroup,
                                                 const ResourceLayout* layout) {
  if (gs == nullptr) {
    engine.disableGsMode();
    return;
  }
  // The header stores the index of the last vertex, hence the 1. For triangles it holds 2, so 3
  // vertices times 40 primitives give a subgroup limit of 120.
  const uint32_t inputVertices = GsStageHeader::LastInputVertex::get(gs->shape) + 1;
  engine.setGsModeCached(cutModeOf(*gs), inputVertices * gsPrimsPerSubgroup, gsPrimsPerSubgroup);
  engine.setGsShader(gs, layout);
}

}  // namespace qev::gpu
