#include "qev/gpu/shader_stage_resource_limits.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kUnit0 = 1 << 0;
constexpr uint32_t kUnit1 = 1 << 1;
constexpr uint32_t kAllUnits = 0x1FF;
constexpr uint32_t kAllButUnit1 = kAllUnits & ~kUnit1;

constexpr uint32_t kDefaultWaveLimit = 23;
constexpr uint32_t kDefaultVertexExtra = 28;

uint16_t normalize(uint32_t mask, uint32_t allowed, uint32_t required = 0) {
  const uint32_t chosen = mask & allowed;
  return static_cast<uint16_t>(chosen != 0 ? chosen | required : allowed);
}

}  // namespace

void ShaderStageResourceLimits::init() {
  words = {};
  setPixelCuMask(kAllUnits);
  setVertexCuMask(kAllUnits);
  setGeometryCuMask(kAllUnits);
  setExportCuMask(kAllUnits);
  setLocalCuMask(kAllUnits);
  setPixelWaveLimit(kDefaultWaveLimit);
  setVertexWaveLimit(kDefaultWaveLimit, kDefaultVertexExtra);
  setGeometryWaveLimit(kDefaultWaveLimit);
  setExportWaveLimit(kDefaultWaveLimit);
  setHullWaveLimit(kDefaultWaveLimit);
  setLocalWaveLimit(kDefaultWaveLimit);
}

void ShaderStageResourceLimits::setPixelCuMask(uint32_t mask) {
  PixelCuMask::set(words, normalize(mask, kAllUnits, kUnit1));
}

void ShaderStageResourceLimits::setVertexCuMask(uint32_t mask) {
  VertexCuMask::set(words, normalize(mask, kAllButUnit1));
}

void ShaderStageResourceLimits::setGeometryCuMask(uint32_t mask) {
  GeometryCuMask::set(words, normalize(mask, kAllUnits));
}

void ShaderStageResourceLimits::setExportCuMask(uint32_t mask) {
  ExportCuMask::set(words, normalize(mask, kAllButUnit1, kUnit0));
}

void ShaderStageResourceLimits::setLocalCuMask(uint32_t mask) {
  LocalCuMask::set(words, normalize(mask, kAllButUnit1));
}

void ShaderStageResourceLimits::setVertexWaveLimit(uint32_t limit, uint32_t extra) {
  VertexWaveLimit::set(words, limit);
  VertexExtra::set(words, extra);
}

}  // namespace qev::gpu
