// DrawCommandBuffer: which stages run, and the rings and inputs that connect them.

#include <algorithm>
#include <array>

#include "packet_fields.h"
#include "qev/gpu/draw_command_buffer.h"

namespace qev::gpu {
namespace {

using RingDwords = RegisterField<0, 15>;

// Bits 4 and 5 are clear in all three modes, which leaves them free for the cut mode. The two
// active modes share the low bits and differ in bits 19 to 22.
constexpr uint32_t kGsModeOff = 0;
constexpr uint32_t kGsModeOffChip = 0x180003;
constexpr uint32_t kGsModeOnChip = 0x600003;

// The mode is a copy, so the cut mode can be set in place: 0x180003 with a cut mode of 2 becomes
// 0x180023.
packets::Packet<3> gsMode(uint32_t mode, uint32_t cutMode) {
  using CutMode = RegisterField<4, 2>;
  CutMode::set(mode, cutMode);
  return packets::setContextRegs(reg::VGT_GS_MODE, mode);
}

// Two 11-bit fields, so each count is at most 2047. 64 vertices and 32 primitives give 64 | 32 <<
// 11 = 0x10040.
packets::Packet<3> gsOnChipControl(uint32_t esVertsPerSubgroup, uint32_t gsPrimsPerSubgroup) {
  using EsVerts = RegisterField<0, 11>;
  using GsPrims = RegisterField<11, 11>;
  return packets::setContextRegs(reg::VGT_GS_ONCHIP_CNTL, EsVerts::encode(esVertsPerSubgroup) |
                                                              GsPrims::encode(gsPrimsPerSubgroup));
}

}  // namespace

// Accepts only the listed combinations and drops any other without a sign, leaving the previous
// stages in force. Each off-chip entry is its neighbour plus 0x100. The reservation comes first,
// so it is made even for a value that is then refused.
void DrawCommandBuffer::setShaderStages(uint32_t stages) {
  static constexpr std::array<uint32_t, 6> kCombinations = {
      0x000,  // Vertex only.
      0x045,  // Tessellation,
      0x145,  // also off-chip.
      0x0B0,  // Geometry.
      0x0AD,  // Both,
      0x1AD,  // also off-chip.
  };
  const auto packet = packets::setContextRegs(reg::VGT_SHADER_STAGES_EN, stages);
  if (reserve(packet.size()) && std::ranges::count(kCombinations, stages) != 0) {
    emit(packet);
  }
}

// Switching the geometry stage off also clears the stream-out configuration, so that it does not
// outlive the stage. The test looks at the mode before the cut mode is merged in, so a cut mode
// other than 0 does not change the branch.
void DrawCommandBuffer::setGsMode(uint32_t mode, uint32_t cutMode) {
  if (mode == kGsModeOff) {
    write(gsMode(mode, cutMode), packets::setContextRegs(reg::VGT_STRMOUT_CONFIG, 0));
  } else {
    write(gsMode(mode, cutMode));
  }
}

void DrawCommandBuffer::setGsOnChipControl(uint32_t esVertsPerSubgroup,
                                           uint32_t gsPrimsPerSubgroup) {
  write(gsOnChipControl(esVertsPerSubgroup, gsPrimsPerSubgroup));
}

void DrawCommandBuffer::disableGsMode() { setGsMode(kGsModeOff, 0); }

void DrawCommandBuffer::enableGsMode(uint32_t cutMode) { setGsMode(kGsModeOffChip, cutMode); }

// The subgroup limits go out together with the mode, ahead of it, so on-chip operation does not
// start with limits from earlier.
void DrawCommandBuffer::enableGsModeOnChip(uint32_t cutMode, uint32_t esVertsPerSubgroup,
                                           uint32_t gsPrimsPerSubgroup) {
  write(gsOnChipControl(esVertsPerSubgroup, gsPrimsPerSubgroup), gsMode(kGsModeOnChip, cutMode));
}

void DrawCommandBuffer::setEsGsRingItemSize(uint32_t itemSize) {
  writeContextRegs(reg::VGT_ESGS_RING_ITEMSIZE, RingDwords::encode(itemSize));
}

// Turns the item sizes of four streams into ring offsets. Sizes 4, 2, 0, 0 with 10 vertices give
// ends of 40, 60, 60, 60: the first three become the offsets of streams 1 to 3, and the last is
// the item size of the whole ring. Stream 0 starts at 0 and needs no offset. Products must fit in
// 15 bits, and streamItemSize must hold four entries.
void DrawCommandBuffer::setGsVsRingSizes(const uint32_t streamItemSize[4],
                                         uint32_t maxVertexCount) {
  using MaxVertices = RegisterField<0, 11>;
  std::array<uint32_t, 4> sizes;
  std::array<uint32_t, 4> ends;  // Each stream begins where the one before it ends.
  uint32_t sum = 0;
  for (size_t stream = 0; stream < sizes.size(); ++stream) {
    sum += streamItemSize[stream];
    sizes[stream] = RingDwords::encode(streamItemSize[stream]);
    ends[stream] = RingDwords::encode(sum * maxVertexCount);
  }
  write(packets::beginContextRegs(reg::VGT_GS_VERT_ITEMSIZE, sizes.size()), sizes,
        packets::setContextRegs(reg::VGT_GSVS_RING_OFFSET_1, ends[0], ends[1], ends[2]),
        packets::setContextRegs(reg::VGT_GS_MAX_VERT_OUT, MaxVertices::encode(maxVertexCount)),
        packets::setContextRegs(reg::VGT_GSVS_RING_ITEMSIZE, ends[3]));
}

// Writes a header for count registers and then the values, so 3 inputs take 5 dwords. More than 32
// inputs would run past the register block, and such a call writes nothing. With a count of 0 the
// values are not read.
void DrawCommandBuffer::setPsInputControls(const uint32_t* values, uint32_t count) {
  constexpr uint32_t kMaxInputs = 32;
  if (count == 0) {
    // A packet cannot set no register, so a NOP keeps the length.
    write(packets::packet(packets::Opcode::kNop, 0));
  } else if (count <= kMaxInputs) {
    write(packets::beginContextRegs(reg::SPI_PS_INPUT_CNTL_0, count), Dwords(values, count));
  }
}

void DrawCommandBuffer::setScratchRingSize(uint32_t waves, uint32_t waveSize) {
  writeContextRegs(reg::SPI_TMPRING_SIZE, packets::scratchRingSize(waves, waveSize));
}

}  // namespace qev::gpu
