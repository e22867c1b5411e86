// Keeps what is bound to each shader stage and, before each draw, puts it where the stage's shader
// looks for it. Use the one inside a GraphicsContext:
//
//   ConstantUpdateEngine& engine = context.engine;
//   engine.setVertexShader(vs, 0, fetchShader, engine.prepareLayout(ShaderStage::kVertex, vs));
//   engine.setPixelShader(ps, engine.prepareLayout(ShaderStage::kPixel, ps));
//   engine.setVertexBuffers(ShaderStage::kVertex, 0, 2, vertexBuffers);
//   engine.setTexture(ShaderStage::kPixel, 0, &texture);
//   engine.preDraw();
//   context.drawIndex(6, gpuAddress(indices), 0);
//   engine.postDraw();
//
// A shader reads a descriptor from its user-data registers, from its extended table, or from a
// table of the descriptor's kind. The first two travel in the draw buffer. Tables are staged in the
// constant engine's RAM, which copies each changed one into the next entry of a ring in the heap.
//
// Descriptors are copied when they are bound. Shader headers and layouts are not: keep them as they
// are until another shader takes the stage, or until the reset. Stages and slots are not checked.
// What a full command buffer refuses is missing from the frame. One thread at a time.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "qev/gpu/buffer.h"
#include "qev/gpu/constant_command_buffer.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/enum_containers.h"
#include "qev/gpu/pipeline_stage_headers.h"
#include "qev/gpu/resource_layout.h"
#include "qev/gpu/sampler.h"
#include "qev/gpu/stage_state.h"
#include "qev/gpu/texture.h"

namespace qev::gpu {

template <typename Element>
using PerStage = EnumArray<ShaderStage, Element, kShaderStageCount>;

class ConstantUpdateEngine {
 public:
  // With fewer, the constant engine's wait for the draws never ends.
  static constexpr uint32_t kMinRingEntries = 4;

  // Slots in a ring entry, from the low byte up: resources, read-write resources, samplers and
  // vertex buffers. Each is rounded up to a multiple of 8. These are also the highest counts.
  static constexpr uint32_t kAllSlots = 0x20101080;

  static constexpr uint32_t kSharedSlots = 4;
  static constexpr uint32_t kGlobalDescriptors = 12;

  // ---- Memory and frames ----

  static uint32_t computeHeapSize(uint32_t ringEntries);
  static uint32_t computeRingSize(uint32_t ringEntries, uint32_t packedSlotCounts);

  // `heap` is GPU-visible, dword-aligned and as large as the query above says. Bind no slot beyond
  // the counts. Both leave the command buffers null; GraphicsContext::init() sets them.
  void init(void* heap, uint32_t ringEntries) { initRings(heap, ringEntries, kAllSlots); }
  void initRings(void* heap, uint32_t ringEntries, uint32_t packedSlotCounts);

  // Starts a frame with nothing bound. The rings go on where they were.
  void reset();
  // Unbinds all shaders, descriptors and user tables, and zeroes `activeStages`.
  void clearStageState();

  // Whether the frame's constant buffer has to be submitted.
  bool isConstantBufferUsed() const { return constantBufferUsed_; }

  // Where the next draw finds the kind's table.
  static uint64_t getRingSlotAddress(const StageState& stage, ResourceKind kind);

  // Copies the staged descriptors that lie below `limit` in the constant buffer to its cursor, so
  // that later draws no longer depend on that memory.
  void relocatePayloads(ShaderStage stage, const void* limit);
  void relocateAllPayloads(const void* limit);

  // ---- Descriptors ----
  //
  // Null unbinds. An unbound slot reads as zeros from user data, and as anything from a table.
  // Textures and buffers share the resource slots, and so do their read-write forms.

  void setTextures(ShaderStage stage, uint32_t start, uint32_t count, const Texture* textures);
  void setBuffers(ShaderStage stage, uint32_t start, uint32_t count, const Buffer* buffers);
  void setRwTextures(ShaderStage stage, uint32_t start, uint32_t count, const Texture* textures);
  void setRwBuffers(ShaderStage stage, uint32_t start, uint32_t count, const Buffer* buffers);
  void setSamplers(ShaderStage stage, uint32_t start, uint32_t count, const Sampler* samplers);
  void setConstantBuffers(ShaderStage stage, uint32_t start, uint32_t count, const Buffer* buffers);
  // While only slots 0 to 7 are used, draws read them from the constant buffer's own memory.
  void setVertexBuffers(ShaderStage stage, uint32_t start, uint32_t count, const Buffer* buffers);

  void setTexture(ShaderStage stage, uint32_t slot, const Texture* texture) {
    setTextures(stage, slot, 1, texture);
  }
  void setBuffer(ShaderStage stage, uint32_t slot, const Buffer* buffer) {
    setBuffers(stage, slot, 1, buffer);
  }
  void setRwTexture(ShaderStage stage, uint32_t slot, const Texture* texture) {
    setRwTextures(stage, slot, 1, texture);
  }
  void setRwBuffer(ShaderStage stage, uint32_t slot, const Buffer* buffer) {
    setRwBuffers(stage, slot, 1, buffer);
  }
  void setSampler(ShaderStage stage, uint32_t slot, const Sampler* sampler) {
    setSamplers(stage, slot, 1, sampler);
  }
  void setConstantBuffer(ShaderStage stage, uint32_t slot, const Buffer* buffer) {
    setConstantBuffers(stage, slot, 1, buffer);
  }

  // The kSharedSlots buffers that the geometry and vertex stages have in common.
  void setSharedBuffers(uint32_t start, uint32_t count, const Buffer* buffers);

  // One table of kGlobalDescriptors serves all stages, and survives a reset. Set its address before
  // binding a shader that reads it. The next draw rewrites it in place after a change.
  void setGlobalResourceTableAddress(uint64_t address) { globalTableAddress_ = address; }
  void setGlobalDescriptor(uint32_t index, const Buffer* descriptor);

  void clearUserTablePointers();

  // ---- Plain values, which survive a reset ----

  // A count above 16 leaves the values as they are.
  void setUserDataValues(ShaderStage stage, const uint32_t* values, uint32_t count);
  void updateStageUserWord(ShaderStage stage, uint32_t andMask, uint32_t orMask);
  // Two halves of 16 bits.
  void setStageUserPairA(ShaderStage stage, uint32_t high, uint32_t low);
  void setStageUserPairB(ShaderStage stage, uint32_t high, uint32_t low);

  // ---- Shaders ----
  //
  // Each takes a loaded header, or null to unbind, and the layout built from that header. A fetch
  // shader and its modifier come from fetch_shader.h, and may be null and 0.

  // `count` is at most ResourceLayout::kMaxEntries.
  static void applyShaderResourceTable(ResourceLayout* layout, const InputUsageSlot* slots,
                                       uint32_t count);

  // Returns the engine's own layout for the stage, rebuilt unless it already serves `header`. Bind
  // that header next.
  const ResourceLayout* prepareLayout(ShaderStage stage, const void* header);

  const void* getShader(ShaderStage stage) const { return stages[stage].shader.header; }

  void setVertexShader(const VsStageHeader* vs, uint32_t fetchModifier, const void* fetchShader,
                       const ResourceLayout* layout);
  void setPixelShader(const PsStageHeader* ps, const ResourceLayout* layout);
  void setComputeShader(const CsStageHeader* cs, const ResourceLayout* layout);

  // `ldsSize` counts 512 bytes; 0 keeps the header's.
  void setEsShader(const EsStageHeader* es, uint32_t ldsSize, uint32_t fetchModifier,
                   const void* fetchShader, const ResourceLayout* layout);
  // Also binds the companion to the vertex stage. GraphicsContext::setGsShader() adds the mode.
  void setGsShader(const GsStageHeader* gs, const ResourceLayout* layout);

  void setLsShader(const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
                   const ResourceLayout* layout);
  void setHsShader(const HsStageHeader* hs, uint32_t lsHsConfig, const ResourceLayout* layout);
  void setHsShaderWithDistributionMode(const HsStageHeader* hs, uint32_t lsHsConfig, uint32_t mode,
                                       const ResourceLayout* layout);

  // Both, configured for `patches` in each thread group. If either is null, both are unbound.
  void setLsHsShaders(const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
                      const ResourceLayout* lsLayout, const HsStageHeader* hs, uint32_t patches,
                      const ResourceLayout* hsLayout);
  void setLsHsShadersWithOverride(const LsStageHeader* ls, uint32_t fetchModifier,
                                  const void* fetchShader, const ResourceLayout* lsLayout,
                                  const HsStageHeader* hs, uint32_t patches,
                                  const ResourceLayout* hsLayout, uint32_t distributionMode);

  // With `registers` in place of the header's own. `useVariant` asks for the short hull setup.
  void setLsShaderRegisters(const LsStageHeader* ls, const ProgramRegisters* registers,
                            uint32_t fetchModifier, const void* fetchShader,
                            const ResourceLayout* layout);
  void setHsShaderRegisters(const HsStageHeader* hs, const HsStageRegisters* registers,
                            uint32_t lsHsConfig, bool useVariant, const ResourceLayout* layout);

  // The on-chip geometry mode. Writes nothing if it is the one in force.
  void setGsModeCached(uint32_t cutMode, uint32_t esVertsPerSubgroup, uint32_t gsPrimsPerSubgroup);
  void disableGsMode();

  // For the first stage that fetches vertices, if its header names registers for the offsets.
  void setVertexAndInstanceOffset(uint32_t vertexOffset, uint32_t instanceOffset);
  bool isVertexOrInstanceOffsetEnabled() const;

  // ---- Draws ----

  // Put a pair around every draw, and every dispatch, on the draw buffer.
  void preDraw();
  void postDraw();
  void preDispatch();
  void postDispatch() { postDraw(); }

  // What preDraw() does for each stage whose bindings changed. The stage has a shader.
  void commitStage(ShaderStage stage);

  // Complete the current payloads of `count` chunks, whose slots have 16 or 32 bytes.
  static void commitChunkSlots16(Chunk* chunks, uint32_t count);
  static void commitChunkSlots32(Chunk* chunks, uint32_t count);

  // ---- Fields ----

  DrawCommandBuffer* drawBuffer;
  ConstantCommandBuffer* constantBuffer;

  // What the game gave DrawCommandBuffer::setShaderStages(); 0 after a reset. The geometry and
  // tessellation stages are committed only if it turns them on.
  uint32_t activeStages;

  // A word for each input of the pixel shader, used instead of pairing it with the vertex shader's
  // exports. Binding either shader clears it, so set it after them.
  const uint32_t* pixelInputOverride;

  // Whether a draw prefetches the programs that changed. True after init().
  bool prefetchShaders;

  PerStage<StageState> stages;
  PerStage<ResourceLayout> layouts;

 private:
  friend class GraphicsContext;

  using StageSet = EnumSet<ShaderStage>;
  struct StageCommit;

  static constexpr uint32_t kNoGsMode = UINT32_MAX;

  template <ResourceKind kKind, typename Descriptor>
  void bind(ShaderStage stage, uint32_t start, uint32_t count, const Descriptor* descriptors);
  void touchKind(ShaderStage stage, ResourceKind kind);
  void touchAllUserData(ShaderStage stage);

  bool canUpdate(ShaderStage stage, const void* header) const;
  bool adoptShader(ShaderStage stage, const void* header, const ResourceLayout* layout);
  void pointAtFetchShader(ShaderStage stage, const void* fetchShader);
  void bindHull(const HsStageHeader* hs, uint32_t lsHsConfig, std::optional<uint32_t> mode,
                const ResourceLayout* layout);
  void bindTessellation(const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
                        const ResourceLayout* lsLayout, const HsStageHeader* hs, uint32_t patches,
                        const ResourceLayout* hsLayout, std::optional<uint32_t> mode);

  uint32_t* beginWork();
  void writePixelInputs();
  void prepareStage(ShaderStage stage);
  void finishWork(uint32_t* wait);

  uint32_t* renewExtendedTable(ShaderStage stage);
  void writeDirectUserData(StageCommit& commit);
  void runHandlers(StageCommit& commit);
  void dumpTables(const StageCommit& commit);

  // The handlers, for the usage types that are neither descriptors, user words nor tables of a
  // kind. One that writes serves a register, one that stores the extended table.
  void writeUserDataValues(uint32_t slotIndex, const StageCommit& commit);
  void writeScaledCountUserData(uint32_t slotIndex, const StageCommit& commit);
  void storeScaledCount(uint32_t slotIndex, const StageCommit& commit);
  void writeSharedTablePointerUserData(uint32_t slotIndex, const StageCommit& commit);
  void storeSharedTablePointer(uint32_t slotIndex, const StageCommit& commit);
  void writeGlobalTablePointerUserData(uint32_t slotIndex, const StageCommit& commit);
  void storeGlobalTablePointer(uint32_t slotIndex, const StageCommit& commit);
  void writeExtendedTablePointerUserData(uint32_t slotIndex, const StageCommit& commit);
  uint32_t esGsRingBytes() const { return 4u * esVertsPerSubgroup_ * esGsRingItemSize_; }

  uint32_t ringEntries_;

  Chunk sharedTable_;  // Its payloads are blocks in the draw buffer.
  uint64_t globalTableAddress_;
  std::array<uint32_t, 4 * kGlobalDescriptors> globalTable_;
  bool globalTableDirty_;

  StageSet boundShaders_;  // Stages whose registers had a full setup since the reset.
  StageSet shadersDirty_;
  StageSet stagesTouched_;
  StageSet stagesNeedingExtendedTable_;

  uint32_t distributionMode_;
  uint32_t lsHsConfig_;
  uint32_t cachedGsMode_;
  bool cachedGsModeIsStale_;
  uint16_t esVertsPerSubgroup_;
  uint16_t esGsRingItemSize_;

  bool waitNeeded_;
  bool ceIncrementPending_;
  bool constantBufferUsed_;
};

}  // namespace qev::gpu
