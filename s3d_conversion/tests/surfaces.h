// Input pictures and targets in GPU memory.

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "qev/gpu/render_target.h"
#include "qev/host/kernel.h"
#include "qev/host/tiled_surface.h"
#include "qev/s3d/conversion.h"
#include "reference.h"

namespace qev::s3d::test {

struct Layout {
  uint32_t format = kFormatR8G8B8A8;
  uint32_t width = kMinWidth;
  uint32_t height = kMinHeight;
  gpu::TileMode tileMode = gpu::TileMode::kLinearAligned;  // linear or macro-tiled
  uint32_t pitch = 0;                                      // 0 for the natural one
};

struct Rectangle {
  uint32_t left;
  uint32_t top;
  uint32_t right;
  uint32_t bottom;
};

// A surface's pixels, with as much room again behind them. Every byte starts as poison.
class PixelMemory {
 public:
  static constexpr std::byte kPoison{0xA5};

  PixelMemory(const gpu::TilingParameters& tiling, gpu::PackedSizeAlign sizeAlign, uint32_t pitch);

  uint64_t address() const { return reinterpret_cast<uintptr_t>(base_); }
  std::span<std::byte> pixel(uint32_t x, uint32_t y) const {
    return {base_ + offsetOf_(x, y), pixelBytes_};
  }
  std::span<std::byte> all() const { return memory_.as<std::byte>(); }

 private:
  host::GpuMemory memory_;
  std::byte* base_;
  uint32_t pixelBytes_;
  host::ElementOffset offsetOf_;
  std::optional<host::TiledSurface> tiled_;
};

using Painter = std::function<Color(int x, int y)>;

class InputPicture {
 public:
  InputPicture(const Layout& layout, const Painter& paint);

  const QevS3dConversionInput& input() const { return input_; }
  // As the format holds it.
  const Image& image() const { return image_; }

 private:
  std::optional<PixelMemory> memory_;
  QevS3dConversionInput input_;
  Image image_;
};

class Target {
 public:
  explicit Target(const Layout& layout = {});

  const gpu::RenderTarget& descriptor() const { return descriptor_; }
  Rectangle whole() const { return {0, 0, layout_.width, layout_.height}; }
  QevS3dConversionOutput output(const Rectangle& area) const {
    return {&descriptor_, area.left, area.top, area.right, area.bottom};
  }

  Color pixel(uint32_t x, uint32_t y) const;
  std::vector<std::byte> bytes() const { return {memory_->all().begin(), memory_->all().end()}; }
  // Whether every byte but those of the area's pixels is still poison.
  bool isUntouchedOutside(const Rectangle& area) const;

 private:
  Layout layout_;
  gpu::RenderTarget descriptor_;
  std::optional<PixelMemory> memory_;
};

}  // namespace qev::s3d::test
