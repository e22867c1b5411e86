// Which compute units, and how many waves, each graphics stage may use: the six
// SPI_SHADER_PGM_RSRC3 registers and a word that goes with the vertex stage's wave limit. See
// register_records.h.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

struct ShaderStageResourceLimits {
  using PixelCuMask = BitField<0, 0, 16, uint16_t>;
  using PixelWaveLimit = BitField<0, 16, 6>;
  using VertexCuMask = BitField<1, 0, 16, uint16_t>;
  using VertexWaveLimit = BitField<1, 16, 6>;
  using VertexLockThreshold = BitField<1, 22, 4>;
  using GeometryCuMask = BitField<2, 0, 16, uint16_t>;
  using GeometryWaveLimit = BitField<2, 16, 6>;
  using GeometryLockThreshold = BitField<2, 22, 4>;
  using ExportCuMask = BitField<3, 0, 16, uint16_t>;
  using ExportWaveLimit = BitField<3, 16, 6>;
  using ExportLockThreshold = BitField<3, 22, 4>;
  using HullWaveLimit = BitField<4, 0, 6>;
  using HullLockThreshold = BitField<4, 6, 4>;
  using LocalCuMask = BitField<5, 0, 16, uint16_t>;
  using LocalWaveLimit = BitField<5, 16, 6>;
  using LocalLockThreshold = BitField<5, 22, 4>;
  using VertexExtra = BitField<6, 0, 32>;

  // Every unit that the stage may use, 23 waves, no lock threshold and an extra value of 28.
  void init();

  // One bit for each of compute units 0 to 8. Unit 1 is always on for the pixel stage, and always
  // off for the vertex, export and local stages; unit 0 is always on for the export stage. A mask
  // without any unit that the stage may use means all of them.
  void setPixelCuMask(uint32_t mask);
  void setVertexCuMask(uint32_t mask);
  void setGeometryCuMask(uint32_t mask);
  void setExportCuMask(uint32_t mask);
  void setLocalCuMask(uint32_t mask);

  void setPixelWaveLimit(uint32_t limit) { PixelWaveLimit::set(words, limit); }
  void setVertexWaveLimit(uint32_t limit, uint32_t extra);
  void setGeometryWaveLimit(uint32_t limit) { GeometryWaveLimit::set(words, limit); }
  void setExportWaveLimit(uint32_t limit) { ExportWaveLimit::set(words, limit); }
  void setHullWaveLimit(uint32_t limit) { HullWaveLimit::set(words, limit); }
  void setLocalWaveLimit(uint32_t limit) { LocalWaveLimit::set(words, limit); }

  void setVertexLockThreshold(uint32_t waves) { VertexLockThreshold::set(words, waves); }
  void setGeometryLockThreshold(uint32_t waves) { GeometryLockThreshold::set(words, waves); }
  void setExportLockThreshold(uint32_t waves) { ExportLockThreshold::set(words, waves); }
  void setHullLockThreshold(uint32_t waves) { HullLockThreshold::set(words, waves); }
  void setLocalLockThreshold(uint32_t waves) { LocalLockThreshold::set(words, waves); }

  uint16_t getPixelCuMask() const { return PixelCuMask::get(words); }
  uint16_t getVertexCuMask() const { return VertexCuMask::get(words); }
  uint16_t getGeometryCuMask() const { return GeometryCuMask::get(words); }
  uint16_t getExportCuMask() const { return ExportCuMask::get(words); }
  uint16_t getLocalCuMask() const { return LocalCuMask::get(words); }

  uint32_t getPixelWaveLimit() const { return PixelWaveLimit::get(words); }
  uint32_t getVertexWaveLimit() const { return VertexWaveLimit::get(words); }
  uint32_t getGeometryWaveLimit() const { return GeometryWaveLimit::get(words); }
  uint32_t getExportWaveLimit() const { return ExportWaveLimit::get(words); }
  uint32_t getHullWaveLimit() const { return HullWaveLimit::get(words); }
  uint32_t getLocalWaveLimit() const { return LocalWaveLimit::get(words); }
  uint32_t getVertexExtra() const { return VertexExtra::get(words); }

  uint32_t getVertexLockThreshold() const { return VertexLockThreshold::get(words); }
  uint32_t getGeometryLockThreshold() const { return GeometryLockThreshold::get(words); }
  uint32_t getExportLockThreshold() const { return ExportLockThreshold::get(words); }
  uint32_t getHullLockThreshold() const { return HullLockThreshold::get(words); }
  uint32_t getLocalLockThreshold() const { return LocalLockThreshold::get(words); }

  std::array<uint32_t, 7> words;
};
static_assert(sizeof(ShaderStageResourceLimits) == 28);

}  // namespace qev::gpu
