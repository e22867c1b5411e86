// DrawCommandBuffer: the writers that take a whole record of registers.

#include "qev/gpu/depth_render_target.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/render_target.h"
#include "qev/gpu/sample_locations.h"
#include "qev/gpu/shader_stage_resource_limits.h"

namespace qev::gpu {

using pm4::Opcode;

void DrawCommandBuffer::setRenderTargetRegisters(uint32_t slot, const RenderTarget* target) {
  constexpr uint32_t kRegistersPerSlot = 15;
  const uint32_t slotOffset = kRegistersPerSlot * slot;
  if (target == nullptr || target->getBaseAddress256() == 0) {
    writeContextRegs(reg::CB_COLOR0_INFO + slotOffset, 0);
    return;
  }
  // No register holds the unpadded size, so it travels in a NOP.
  write(pm4::beginContextRegs(reg::CB_COLOR0_BASE + slotOffset, RenderTarget::kNumRegisters),
        Dwords(target->words.data(), RenderTarget::kNumRegisters),
        pm4::packet(Opcode::kNop, RenderTarget::SizeWord::get(target->words)));
}

void DrawCommandBuffer::setDepthRenderTargetRegisters(const DepthRenderTarget* target) {
  // The record opens with the registers from DB_Z_INFO to DB_DEPTH_SLICE. These words follow.
  enum Word { kDepthView = 8, kHtileDataBase, kHtileSurface, kDepthInfo, kSize };
  constexpr uint32_t kPlaneRegisters = kDepthView;
  if (target == nullptr ||
      (target->getZReadAddress256() == 0 && target->getStencilReadAddress256() == 0)) {
    write(pm4::setContextRegs(reg::DB_Z_INFO, 0), pm4::setContextRegs(reg::DB_STENCIL_INFO, 0));
    return;
  }
  const auto& words = target->words;
  write(pm4::beginContextRegs(reg::DB_Z_INFO, kPlaneRegisters),
        Dwords(words.data(), kPlaneRegisters),
        pm4::setContextRegs(reg::DB_DEPTH_INFO, words[kDepthInfo]),
        pm4::setContextRegs(reg::DB_DEPTH_VIEW, words[kDepthView]),
        pm4::setContextRegs(reg::DB_HTILE_DATA_BASE, words[kHtileDataBase]),
        pm4::setContextRegs(reg::DB_HTILE_SURFACE, words[kHtileSurface]),
        pm4::packet(Opcode::kNop, words[kSize]));
}

void DrawCommandBuffer::setSampleLocations(const SampleLocations* pattern) {
  write(pm4::beginContextRegs(reg::PA_SC_AA_SAMPLE_LOCS_PIXEL_X0Y0_0, pattern->locations.size()),
        pattern->locations,
        pm4::setContextRegs(reg::PA_SC_CENTROID_PRIORITY_0, pm4::low32(pattern->centroidPriority),
                            pm4::high32(pattern->centroidPriority)));
}

void DrawCommandBuffer::setStageResourceLimits(ShaderStageResourceLimits limits) {
  const auto set = [&](uint32_t reg, size_t word) {
    return pm4::setShRegs(ShaderType::kGraphics, reg, limits.words[word]);
  };
  write(set(reg::SPI_SHADER_PGM_RSRC3_PS, 0), set(reg::SPI_SHADER_PGM_RSRC3_VS, 1),
        set(reg::SPI_SHADER_PGM_RSRC3_GS, 2), set(reg::SPI_SHADER_PGM_RSRC3_ES, 3),
        set(reg::SPI_SHADER_PGM_RSRC3_HS, 4), set(reg::SPI_SHADER_PGM_RSRC3_LS, 5),
        set(reg::SPI_SHADER_LATE_ALLOC_VS, 6));
}

}  // namespace qev::gpu
