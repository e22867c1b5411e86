// The GPU registers that the packet writers name, by absolute dword number and published name.

#pragma once

#include <cstdint>

namespace qev::gpu::reg {

// Shader (SH) registers.
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_PS = 0x2C07;
inline constexpr uint32_t SPI_SHADER_USER_DATA_PS_0 = 0x2C0C;
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_VS = 0x2C46;
inline constexpr uint32_t SPI_SHADER_LATE_ALLOC_VS = 0x2C47;
inline constexpr uint32_t SPI_SHADER_USER_DATA_VS_0 = 0x2C4C;
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_GS = 0x2C87;
inline constexpr uint32_t SPI_SHADER_USER_DATA_GS_0 = 0x2C8C;
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_ES = 0x2CC7;
inline constexpr uint32_t SPI_SHADER_USER_DATA_ES_0 = 0x2CCC;
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_HS = 0x2D07;
inline constexpr uint32_t SPI_SHADER_USER_DATA_HS_0 = 0x2D0C;
inline constexpr uint32_t SPI_SHADER_PGM_RSRC3_LS = 0x2D47;
inline constexpr uint32_t SPI_SHADER_USER_DATA_LS_0 = 0x2D4C;
inline constexpr uint32_t COMPUTE_RESOURCE_LIMITS = 0x2E15;
inline constexpr uint32_t COMPUTE_STATIC_THREAD_MGMT_SE0 = 0x2E16;
inline constexpr uint32_t COMPUTE_STATIC_THREAD_MGMT_SE1 = 0x2E17;
inline constexpr uint32_t COMPUTE_TMPRING_SIZE = 0x2E18;
inline constexpr uint32_t COMPUTE_STATIC_THREAD_MGMT_SE2 = 0x2E19;
inline constexpr uint32_t COMPUTE_STATIC_THREAD_MGMT_SE3 = 0x2E1A;
inline constexpr uint32_t COMPUTE_USER_DATA_0 = 0x2E40;

// Queue registers.
inline constexpr uint32_t CP_HQD_QUEUE_PRIORITY = 0x324B;
inline constexpr uint32_t CP_HQD_QUANTUM = 0x324C;

// Context registers.
inline constexpr uint32_t DB_RENDER_CONTROL = 0xA000;
inline constexpr uint32_t DB_COUNT_CONTROL = 0xA001;
inline constexpr uint32_t DB_DEPTH_VIEW = 0xA002;
inline constexpr uint32_t DB_RENDER_OVERRIDE = 0xA003;
inline constexpr uint32_t DB_RENDER_OVERRIDE2 = 0xA004;
inline constexpr uint32_t DB_HTILE_DATA_BASE = 0xA005;
inline constexpr uint32_t DB_DEPTH_BOUNDS_MIN = 0xA008;
inline constexpr uint32_t DB_STENCIL_CLEAR = 0xA00A;
inline constexpr uint32_t DB_DEPTH_CLEAR = 0xA00B;
inline constexpr uint32_t PA_SC_SCREEN_SCISSOR_TL = 0xA00C;
inline constexpr uint32_t DB_DEPTH_INFO = 0xA00F;
inline constexpr uint32_t DB_Z_INFO = 0xA010;
inline constexpr uint32_t DB_STENCIL_INFO = 0xA011;
inline constexpr uint32_t TA_BC_BASE_ADDR = 0xA020;
inline constexpr uint32_t PA_SC_WINDOW_OFFSET = 0xA080;
inline constexpr uint32_t PA_SC_WINDOW_SCISSOR_TL = 0xA081;
inline constexpr uint32_t PA_SC_CLIPRECT_RULE = 0xA083;
inline constexpr uint32_t PA_SC_CLIPRECT_0_TL = 0xA084;
inline constexpr uint32_t PA_SU_HARDWARE_SCREEN_OFFSET = 0xA08D;
inline constexpr uint32_t CB_TARGET_MASK = 0xA08E;
inline constexpr uint32_t PA_SC_GENERIC_SCISSOR_TL = 0xA090;
inline constexpr uint32_t PA_SC_VPORT_SCISSOR_0_TL = 0xA094;
inline constexpr uint32_t PA_SC_VPORT_ZMIN_0 = 0xA0B4;
inline constexpr uint32_t VGT_MULTI_PRIM_IB_RESET_INDX = 0xA103;
inline constexpr uint32_t CB_BLEND_RED = 0xA105;
inline constexpr uint32_t DB_STENCIL_CONTROL = 0xA10B;
inline constexpr uint32_t DB_STENCILREFMASK = 0xA10C;
inline constexpr uint32_t PA_CL_VPORT_XSCALE = 0xA10F;
inline constexpr uint32_t PA_CL_UCP_0_X = 0xA16F;
inline constexpr uint32_t SPI_PS_INPUT_CNTL_0 = 0xA191;
inline constexpr uint32_t SPI_TMPRING_SIZE = 0xA1BA;
inline constexpr uint32_t CB_BLEND0_CONTROL = 0xA1E0;
inline constexpr uint32_t DB_DEPTH_CONTROL = 0xA200;
inline constexpr uint32_t DB_EQAA = 0xA201;
inline constexpr uint32_t CB_COLOR_CONTROL = 0xA202;
inline constexpr uint32_t PA_CL_CLIP_CNTL = 0xA204;
inline constexpr uint32_t PA_SU_SC_MODE_CNTL = 0xA205;
inline constexpr uint32_t PA_CL_VTE_CNTL = 0xA206;
inline constexpr uint32_t PA_SU_POINT_SIZE = 0xA280;
inline constexpr uint32_t PA_SU_POINT_MINMAX = 0xA281;
inline constexpr uint32_t PA_SU_LINE_CNTL = 0xA282;
inline constexpr uint32_t VGT_GS_MODE = 0xA290;
inline constexpr uint32_t VGT_GS_ONCHIP_CNTL = 0xA291;
inline constexpr uint32_t PA_SC_MODE_CNTL_0 = 0xA292;
inline constexpr uint32_t PA_SC_MODE_CNTL_1 = 0xA293;
inline constexpr uint32_t VGT_GSVS_RING_OFFSET_1 = 0xA298;
inline constexpr uint32_t VGT_PRIMITIVEID_EN = 0xA2A1;
inline constexpr uint32_t VGT_MULTI_PRIM_IB_RESET_EN = 0xA2A5;
inline constexpr uint32_t VGT_INSTANCE_STEP_RATE_0 = 0xA2A8;
inline constexpr uint32_t VGT_ESGS_RING_ITEMSIZE = 0xA2AB;
inline constexpr uint32_t VGT_GSVS_RING_ITEMSIZE = 0xA2AC;
inline constexpr uint32_t VGT_REUSE_OFF = 0xA2AD;
inline constexpr uint32_t DB_HTILE_SURFACE = 0xA2AF;
inline constexpr uint32_t VGT_STRMOUT_BUFFER_SIZE_0 = 0xA2B4;
inline constexpr uint32_t VGT_STRMOUT_DRAW_OPAQUE_OFFSET = 0xA2CA;
inline constexpr uint32_t VGT_STRMOUT_DRAW_OPAQUE_BUFFER_FILLED_SIZE = 0xA2CB;
inline constexpr uint32_t VGT_STRMOUT_DRAW_OPAQUE_VERTEX_STRIDE = 0xA2CC;
inline constexpr uint32_t VGT_GS_MAX_VERT_OUT = 0xA2CE;
inline constexpr uint32_t VGT_SHADER_STAGES_EN = 0xA2D5;
inline constexpr uint32_t VGT_GS_VERT_ITEMSIZE = 0xA2D7;
inline constexpr uint32_t DB_ALPHA_TO_MASK = 0xA2DC;
inline constexpr uint32_t PA_SU_POLY_OFFSET_DB_FMT_CNTL = 0xA2DE;
inline constexpr uint32_t PA_SU_POLY_OFFSET_CLAMP = 0xA2DF;
inline constexpr uint32_t PA_SU_POLY_OFFSET_FRONT_SCALE = 0xA2E0;
inline constexpr uint32_t PA_SU_POLY_OFFSET_BACK_SCALE = 0xA2E2;
inline constexpr uint32_t VGT_STRMOUT_CONFIG = 0xA2E5;
inline constexpr uint32_t VGT_STRMOUT_BUFFER_CONFIG = 0xA2E6;
inline constexpr uint32_t PA_SC_CENTROID_PRIORITY_0 = 0xA2F5;
inline constexpr uint32_t PA_SC_AA_CONFIG = 0xA2F8;
inline constexpr uint32_t PA_SU_VTX_CNTL = 0xA2F9;
inline constexpr uint32_t PA_CL_GB_VERT_CLIP_ADJ = 0xA2FA;
inline constexpr uint32_t PA_SC_AA_SAMPLE_LOCS_PIXEL_X0Y0_0 = 0xA2FE;
inline constexpr uint32_t PA_SC_AA_MASK_X0Y0_X1Y0 = 0xA30E;
inline constexpr uint32_t PA_SC_AA_MASK_X0Y1_X1Y1 = 0xA30F;
inline constexpr uint32_t CB_COLOR0_BASE = 0xA318;
inline constexpr uint32_t CB_COLOR0_INFO = 0xA31C;

// User-config registers.
inline constexpr uint32_t CP_STRMOUT_CNTL = 0xC03F;
inline constexpr uint32_t GRBM_GFX_INDEX = 0xC200;
inline constexpr uint32_t VGT_PRIMITIVE_TYPE = 0xC242;
inline constexpr uint32_t CP_PERFMON_CNTL = 0xD808;
inline constexpr uint32_t SPI_PERFCOUNTER_BINS = 0xD98A;
inline constexpr uint32_t SQ_PERFCOUNTER_CTRL = 0xD9E0;
inline constexpr uint32_t CB_PERFCOUNTER_FILTER = 0xDC00;

}  // namespace qev::gpu::reg
