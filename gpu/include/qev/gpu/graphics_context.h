// Records one frame of graphics work and submits it. It is a DrawCommandBuffer, and adds a constant
// buffer and the ConstantUpdateEngine that binds shaders and resources through both.
//
//   GraphicsContext context;
//   context.init(heap, ringEntries, drawMemory, drawBytes, constantMemory, constantBytes);
//   for (;;) {
//     context.reset();
//     context.insertInitialState();
//     context.setRenderTarget(0, &target);
//     ... bind and draw; see constant_update_engine.h ...
//     context.submit();
//     ... wait until the GPU has finished ...
//   }
//
// The GPU takes a buffer of just under 4 MiB, so longer ones are cut into segments as they fill.
// After kMaxSegments cuts, or at the end of the memory, packets are dropped without a report.
//
// All memory is the caller's, and GPU-visible. Nothing here waits for the GPU: leave the memory
// alone, and record no new frame into it, until the last one has run. One thread at a time.

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "qev/gpu/constant_command_buffer.h"
#include "qev/gpu/constant_update_engine.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {

// What the driver is told about a flip of the display. The meaning is its own.
struct FlipValues {
  uint32_t value0;
  uint32_t value1;
  uint32_t value2;
  uint64_t value3;
};

class GraphicsContext : public DrawCommandBuffer {
 public:
  static constexpr uint32_t kMaxSegments = 16;  // Closed ones; the open one comes on top.
  static constexpr uint32_t kMaxSegmentDwords = 0xFFFFF;
  static constexpr uint32_t kMaxConditionalDwords = 16383;

  // Returns true once `buffer` has `dwordsNeeded` of room.
  using UserOutOfSpace = bool (*)(GraphicsContext* context, CommandBuffer* buffer,
                                  uint32_t dwordsNeeded, void* argument);

  // Usable only after init(). It then points into itself, so it cannot be copied.
  GraphicsContext() = default;
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // ---- Memory and frames ----

  // For `heap`, `ringEntries` (at least 4) and the slot counts, see ConstantUpdateEngine::init().
  void init(void* heap, uint32_t ringEntries, void* drawMemory, uint32_t drawBytes,
            void* constantMemory, uint32_t constantBytes);
  void initWithRingLayout(void* heap, uint32_t ringEntries, uint32_t packedSlotCounts,
                          void* drawMemory, uint32_t drawBytes, void* constantMemory,
                          uint32_t constantBytes);
  // Leaves the engine as it is.
  void initCommandBuffers(void* drawMemory, uint32_t drawBytes, void* constantMemory,
                          uint32_t constantBytes);

  // Starts a frame in the same memory, with nothing bound.
  void reset();
  // Only rewinds. What the engine has staged lies in the buffers, so clear that too.
  void resetCommandBuffers();

  // Ends the open segment of both buffers. With `advance`, each gets a whole new window. False if
  // the table is full, or if an empty draw segment has no room for the NOP that it needs.
  bool closeSegment(bool advance);

  // The out-of-space callback of both buffers.
  static bool onCommandBufferFull(CommandBuffer* buffer, uint32_t dwordsNeeded, void* context);

  // ---- Submission. Each returns the driver's result, 0 when it accepts. ----

  int32_t submit() { return submitSegments(); }
  int32_t submitSegments(std::optional<uint64_t> argument = std::nullopt);
  // Hands the driver the constant arrays even when they hold nothing.
  int32_t submitSegmentsFull();

  // These end the frame with a marker block of DrawCommandBuffer: 777, 778 for a label, 780 for a
  // pair, or 781.
  int32_t submitAndFlip(const FlipValues& flip);
  int32_t submitAndFlipWithArgument(uint64_t argument, const FlipValues& flip);
  int32_t submitAndFlipWithLabel(const FlipValues& flip, uint64_t labelAddress, uint32_t value);
  int32_t submitAndFlipWithLabelAndArgument(uint64_t argument, const FlipValues& flip,
                                            uint64_t labelAddress, uint32_t value);
  int32_t submitAndFlipWithPair(const FlipValues& flip, uint32_t a, uint32_t b);
  int32_t submitAndFlipWithPairAndArgument(uint64_t argument, const FlipValues& flip, uint32_t a,
                                           uint32_t b);
  int32_t submitAndFlipWithBlock781(const FlipValues& flip, uint32_t a, uint64_t b, uint32_t c,
                                    uint32_t d);
  int32_t submitAndFlipWithBlock781AndArgument(uint64_t argument, const FlipValues& flip,
                                               uint32_t a, uint64_t b, uint32_t c, uint32_t d);
  // For a frame that already has its marker block.
  int32_t submitSegmentsAndFlip(std::optional<uint64_t> argument, const FlipValues& flip);

  // ---- Recording ----

  // `slot` is 0 to 7, and null disables it. A fast-cleared target needs no fmask of its own.
  void setRenderTarget(uint32_t slot, const RenderTarget* target);

  // An address opens a block that the GPU skips when the dword there is zero, and 0 closes it.
  // Blocks do not nest. One holds at most kMaxConditionalDwords and lies within one segment. Only
  // the draw buffer is skipped, so keep preDraw() and postDraw() outside.
  void markConditionalBlock(uint64_t address);

  // ---- Geometry and tessellation. The rings' descriptors go into the global table. ----

  void setEsGsRingBuffer(uint64_t address, uint32_t bytes, uint32_t itemSize);
  // Also tells the shaders that ask for the on-chip ring's size. Call it before binding them.
  void setEsGsRingItemSize(uint16_t itemSize);
  void setGsVsRingBuffers(uint64_t address, uint32_t bytes, const uint32_t itemSizes[4],
                          uint32_t maxVertexCount);
  using DrawCommandBuffer::setGsVsRingSizes;
  // 128 KiB.
  void setTessellationFactorBuffer(uint64_t address);
  // The words of buildTessellationConstants(), as constant buffer 19 of the hull and domain stages.
  void setTessellationDataConstantBuffer(uint64_t address, ShaderStage domainStage);

  // As the engine's operations of these names. The forms without tables build the layouts.
  void setLsHsShaders(const LsStageHeader* ls, uint32_t fetchModifier, const void* fetchShader,
                      const HsStageHeader* hs, uint32_t patches);
  void setLsHsShadersWithOverride(const LsStageHeader* ls, uint32_t fetchModifier,
                                  const void* fetchShader, const HsStageHeader* hs,
                                  uint32_t patches, uint32_t distributionMode);
  void setLsHsShadersWithTables(const LsStageHeader* ls, uint32_t fetchModifier,
                                const void* fetchShader, const ResourceLayout* lsLayout,
                                const HsStageHeader* hs, uint32_t patches,
                                const ResourceLayout* hsLayout);
  void setLsHsShadersWithTablesAndOverride(const LsStageHeader* ls, uint32_t fetchModifier,
                                           const void* fetchShader, const ResourceLayout* lsLayout,
                                           const HsStageHeader* hs, uint32_t patches,
                                           const ResourceLayout* hsLayout,
                                           uint32_t distributionMode);

  // Set the geometry mode and bind the shader with its companion. Null only turns the mode off.
  void setGsShader(const GsStageHeader* gs);
  void setGsShaderOnChip(const GsStageHeader* gs, uint32_t gsPrimsPerSubgroup);
  void setGsShaderWithTable(const GsStageHeader* gs, const ResourceLayout* layout);
  void setGsShaderOnChipWithTable(const GsStageHeader* gs, uint32_t gsPrimsPerSubgroup,
                                  const ResourceLayout* layout);

  // ---- Fields ----

  ConstantCommandBuffer constantBuffer;

  // Asked when a packet would pass the end of a buffer's memory. Null after init(), which refuses.
  UserOutOfSpace userOutOfSpace;
  void* userOutOfSpaceArg;

  ConstantUpdateEngine engine;

 private:
  // How one of the two buffers is cut up. Its segments pair with the other's.
  struct Segments {
    struct Segment {
      uint32_t start;  // In dwords, from the buffer's first.
      uint32_t dwords;
    };

    void rewind(CommandBuffer& buffer);
    void openWindow(CommandBuffer& buffer) const;
    Segment open(const CommandBuffer& buffer) const;

    std::array<Segment, kMaxSegments> closed;
    uint32_t* openStart;
    uint32_t* hardEnd;  // Of the caller's memory.
  };
  struct Submission;

  Submission collectSegments() const;

  Segments drawSegments_;
  Segments constantSegments_;
  uint32_t segmentCount_;

  uint32_t* conditionalCursor_;  // Just behind the open block's placeholder, or null.
  uint64_t conditionalAddress_;
};

// What a library that keeps a context in its caller's memory sets aside for it.
inline constexpr uint32_t kGraphicsContextBytes = 51928;
static_assert(sizeof(GraphicsContext) <= kGraphicsContextBytes && alignof(GraphicsContext) == 8);

}  // namespace qev::gpu
