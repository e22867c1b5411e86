/*
 * Refuses draws that need more than the software pipeline does. A table lists register fields with
 * the one value that is supported, and requirePlainState compares the registers with it, row by
 * row, and throws a fault at the first difference. Bits outside the masks are not examined.
 */
#include "gpu/drawing/plain_state.h"

#include "gpu/fault.h"

namespace qev::host::software_gpu {
namespace {

// A row holds if the register, reduced to mask, equals value. The value may therefore have no bit
// outside the mask, or the row would refuse every draw. The text in otherwise completes the
// sentence "a draw asks for".
struct Requirement {
  uint32_t reg;
  uint32_t mask;
  uint32_t value;
  const char* otherwise;
};

constexpr uint32_t kWhole = 0xFFFFFFFF;
// Both coordinates of a corner, 15 bits each. Bits 15 and 31 are left out of the comparison.
constexpr uint32_t kScissorCorner = 0x7FFF7FFF;

// A mask can demand set and clear bits at once: 0x50F with 0x40F wants bits 0 to 3 and 10 set and
// bit 8 clear. Supporting a new feature means loosening its row here as well.
constexpr Requirement kRequirements[] = {
    {VGT_PRIMITIVE_TYPE, 0x3F, 4, "primitives other than triangle lists"},
    {VGT_NUM_INSTANCES, kWhole, 1, "instancing"},
    {VGT_MULTI_PRIM_IB_RESET_EN, 0x1, 0, "a reset index"},
    {VGT_SHADER_STAGES_EN, kWhole, 0, "further shader stages"},
    {VGT_GS_MODE, 0x7, 0, "a geometry stage"},
    {VGT_STRMOUT_CONFIG, 0xF, 0, "stream-out"},
    {SPI_SHADER_POS_FORMAT, kWhole, 4, "anything but one position of four floats"},
    {PA_CL_VS_OUT_CNTL, kWhole, 0, "further vertex outputs"},
    {PA_CL_CLIP_CNTL, 0x3F, 0, "clip planes"},
    {PA_CL_VTE_CNTL, 0x50F, 0x40F, "positions that bypass the viewport"},
    {PA_SU_SC_MODE_CNTL, 0x1B, 0, "culling or unfilled triangles"},
    {PA_SC_WINDOW_OFFSET, kWhole, 0, "a window offset"},
    {PA_SC_WINDOW_SCISSOR_TL, kScissorCorner, 0, "a window scissor"},
    {PA_SC_WINDOW_SCISSOR_TL + 1, kScissorCorner, kWidestCorner, "a window scissor"},
    {PA_SC_GENERIC_SCISSOR_TL, kScissorCorner, 0, "a generic scissor"},
    {PA_SC_GENERIC_SCISSOR_TL + 1, kScissorCorner, kWidestCorner, "a generic scissor"},
    {PA_SC_VPORT_SCISSOR_0_TL, kScissorCorner, 0, "a viewport scissor"},
    {PA_SC_VPORT_SCISSOR_0_TL + 1, kScissorCorner, kWidestCorner, "a viewport scissor"},
    {PA_SC_AA_CONFIG, 0x7, 0, "multisampling"},
    {SPI_PS_INPUT_ENA, kWhole, 2, "pixel inputs other than perspective barycentrics"},
    {SPI_PS_INPUT_ADDR, kWhole, 2, "pixel inputs other than perspective barycentrics"},
    {SPI_SHADER_Z_FORMAT, 0xF, 0, "a depth export"},
    {SPI_SHADER_COL_FORMAT, kWhole, 4, "anything but one colour of 16-bit floats"},
    {DB_DEPTH_CONTROL, 0xB, 0, "a depth or stencil test"},
    {CB_COLOR_CONTROL, 0xFF0070, 0xCC0010, "colour output other than a copy"},
    {CB_BLEND0_CONTROL, 1u << 30, 0, "blending"},
    {CB_SHADER_MASK, 0xF, 0xF, "masked channels"},
    {CB_TARGET_MASK, 0xF, 0xF, "masked channels"},
    {CB_COLOR0_VIEW, 0x7FF, 0, "a slice other than the first"},
    {CB_COLOR0_INFO, 0x10006000, 0, "a target with metadata"},
    {CB_COLOR0_ATTRIB, 0x1F000, 0, "a multisampled target"},
};

}  // namespace

void requirePlainState(const RegisterFile& registers) {
  for (const Requirement& requirement : kRequirements) {
    if ((registers[requirement.reg] & requirement.mask) != requirement.value) {
      // The message shows the whole register and not just the masked bits, so that the
      // neighbouring fields can be read too.
      throwFault(FaultKind::kUnhandledDraw, "a draw asks for %s: register 0x%X is 0x%X",
                 requirement.otherwise, requirement.reg, registers[requirement.reg]);
    }
  }
}

}  // namespace qev::host::software_gpu
