// DrawCommandBuffer: the writers that take a whole record of registers.

#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/sample_locations.h"
#include "qev/gpu/shader_stage_resource_limits.h"

namespace qev::gpu {

using packets::Opcode;

// Slots lie 15 registers apart, so slot 2 starts 30 registers after slot 0. A null target or one
// without a base address clears only the INFO register, which is enough to unbind the slot; its
// other registers keep their old contents.
void DrawCommandBuffer::setRenderTargetRegisters(uint32_t slot, const RenderTarget* target) {
  constexpr uint32_t kRegistersPerSlot = 15;
  const uint32_t slotOffset = kRegistersPerSlot * slot;
  if (target == nullptr || target->getBaseAddress256() == 0) {
    writeContextRegs(reg::CB_COLOR0_INFO + slotOffset, 0);
    return;
  }
  // No register holds the unpadded size, so it travels in a NOP.
  write(packets::beginContextRegs(reg::CB_COLOR0_BASE + slotOffset, RenderTarget::kNumRegisters),
        Dwords(target->words.data(), RenderTarget::kNumRegisters),
        packets::packet(Opcode::kNop, RenderTarget::SizeWord::get(target->words)));
}

// Counts as unbound only if both the depth and the stencil address are zero, so a target with
// stencil alone still takes the full path. Unbinding clears both INFO registers, since each plane
// is enabled on its own.
void DrawCommandBuffer::setDepthRenderTargetRegisters(const DepthRenderTarget* target) {
  // The record opens with the registers from DB_Z_INFO to DB_DEPTH_SLICE. These words follow.
  enum Word { kDepthView = 8, kHtileDataBase, kHtileSurface, kDepthInfo, kSize };
  constexpr uint32_t kPlaneRegisters = kDepthView;
  if (target == nullptr ||
      (target->getZReadAddress256() == 0 && target->getStencilReadAddress256() == 0)) {
    write(packets::setContextRegs(reg::DB_Z_INFO, 0),
          packets::setContextRegs(reg::DB_STENCIL_INFO, 0));
    return;
  }
  const auto& words = target->words;
  // The first eight words match consecutive registers and go out as one run. The registers after
  // them are not laid out in the record's order, so each gets its own packet. The size has no
  // register and travels in a NOP.
  write(packets::beginContextRegs(reg::DB_Z_INFO, kPlaneRegisters),
        Dwords(words.data(), kPlaneRegisters),
        packets::setContextRegs(reg::DB_DEPTH_INFO, words[kDepthInfo]),
        packets::setContextRegs(reg::DB_DEPTH_VIEW, words[kDepthView]),
        packets::setContextRegs(reg::DB_HTILE_DATA_BASE, words[kHtileDataBase]),
        packets::setContextRegs(reg::DB_HTILE_SURFACE, words[kHtileSurface]),
        packets::packet(Opcode::kNop, words[kSize]));
}

// The pattern must not be null. The 64-bit centroid priority fills two consecutive registers, low
// half first.
void DrawCommandBuffer::setSampleLocations(const SampleLocations* pattern) {
  write(
      packets::beginContextRegs(reg::PA_SC_AA_SAMPLE_LOCS_PIXEL_X0Y0_0, pattern->locations.size()),
      pattern->locations,
      packets::setContextRegs(reg::PA_SC_CENTROID_PRIORITY_0,
                              packets::low32(pattern->centroidPriority),
                              packets::high32(pattern->centroidPriority)));
}

// The word order of the record is fixed here: PS, VS, GS, ES, HS, LS, then the late allocation
// limit. Each register gets a packet of its own, and all seven are written on each call, so a
// caller who wants to change one stage must supply the others too.
void DrawCommandBuffer::setStageResourceLimits(ShaderStageResourceLimits limits) {
  const auto set = [&](uint32_t reg, size_t word) {
    return packets::setShRegs(ShaderType::kGraphics, reg, limits.words[word]);
  };
  write(set(reg::SPI_SHADER_PGM_RSRC3_PS, 0), set(reg::SPI_SHADER_PGM_RSRC3_VS, 1),
        set(reg::SPI_SHADER_PGM_RSRC3_GS, 2), set(reg::SPI_SHADER_PGM_RSRC3_ES, 3),
        set(reg::SPI_SHADER_PGM_RSRC3_HS, 4), set(reg::SPI_SHADER_PGM_RSRC3_LS, 5),
        set(reg::SPI_SHADER_LATE_ALLOC_VS, 6));
}

}  // namespace qev::gpu
