// The hardware's shader stages and their user-data registers.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/registers.h"

namespace qev::gpu {

enum class ShaderStage : uint32_t { kCompute, kPixel, kVertex, kGeometry, kExport, kHull, kLocal };

inline constexpr uint32_t kShaderStageCount = 7;

// How many user-data registers each stage has. A wave finds them in its first scalar registers.
inline constexpr uint32_t kUserDataRegisterCount = 16;

inline constexpr std::array<uint16_t, kShaderStageCount> kUserDataBases = {
    reg::COMPUTE_USER_DATA_0,       reg::SPI_SHADER_USER_DATA_PS_0, reg::SPI_SHADER_USER_DATA_VS_0,
    reg::SPI_SHADER_USER_DATA_GS_0, reg::SPI_SHADER_USER_DATA_ES_0, reg::SPI_SHADER_USER_DATA_HS_0,
    reg::SPI_SHADER_USER_DATA_LS_0};

constexpr uint32_t getUserDataRegister(ShaderStage stage, uint32_t index) {
  return kUserDataBases[static_cast<uint32_t>(stage)] + index;
}

}  // namespace qev::gpu
