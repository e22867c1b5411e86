/*
 * Places pictures and targets in GPU memory in any of the tested layouts and reads them back as
 * colours. InputPicture and Target both derive tiling parameters from a descriptor and hand them
 * to PixelMemory, which fills its memory with poison and settles how a pixel's offset is found.
 * InputPicture then writes each painted colour in the texture's format and keeps the rounded
 * value, so the reference works from the same input as the library. Target decodes pixels after
 * the conversion and uses the poison to find stray writes.
 */
#include "surfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "qev/gpu/tilers.h"

namespace qev::s3d::test {
namespace {

// A bit field within a pixel. Five bits give a largest value of 31.
struct Channel {
  uint32_t largest() const { return (1u << bits) - 1; }

  uint32_t shift;
  uint32_t bits;
};

// Red, green, blue and alpha. The unused bits of a format without alpha get it all the same.
const std::map<uint32_t, std::array<Channel, 4>> kChannels = {
    {0xFAC00A, {{{0, 8}, {8, 8}, {16, 8}, {24, 8}}}},
    {0xF2E00A, {{{16, 8}, {8, 8}, {0, 8}, {24, 8}}}},
    {0x3AC010, {{{0, 5}, {5, 6}, {11, 5}, {16, 1}}}},
    {0xF2E011, {{{10, 5}, {5, 5}, {0, 5}, {15, 1}}}},
    {0x32E011, {{{10, 5}, {5, 5}, {0, 5}, {15, 1}}}},
    {0xFAC013, {{{0, 4}, {4, 4}, {8, 4}, {12, 4}}}},
    {0x32E013, {{{8, 4}, {4, 4}, {0, 4}, {12, 4}}}},
    {0xFAC70C, {{{0, 16}, {16, 16}, {32, 16}, {48, 16}}}},
};

// Of a finite half.
double halfToDouble(uint32_t half) {
  const int exponent = half >> 10 & 31;
  // Exponent 0 marks zero and subnormals, which lack the implicit leading bit.
  const int significand = (half & 1023) + (exponent != 0 ? 1024 : 0);
  // For 0x3C00 the exponent is 15 and the significand 1024, so the result is 1024 * 2^-10 = 1.
  return std::ldexp(half >> 15 != 0 ? -significand : significand, std::max(exponent, 1) - 25);
}

}  // namespace

// Allocates the size twice plus one alignment, so that room is left behind the surface even after
// its start is moved up. The negated address modulo the alignment is the distance to the next
// boundary: 0xF0 for an address ending in 0x10 and an alignment of 0x100, and 0 if already
// aligned.
PixelMemory::PixelMemory(const gpu::TilingParameters& tiling, gpu::PackedSizeAlign sizeAlign,
                         uint32_t pitch)
    : memory_(2 * gpu::unpackSize(sizeAlign) + gpu::unpackAlign(sizeAlign)),
      base_(memory_.data() +
            -reinterpret_cast<uintptr_t>(memory_.data()) % gpu::unpackAlign(sizeAlign)),
      pixelBytes_(tiling.bitsPerElement / 8) {
  // Has to precede any pixel write. It covers the alignment gap and the room behind as well.
  std::ranges::fill(all(), kPoison);
  if (tiling.tileMode == gpu::TileMode::kLinearAligned ||
      tiling.tileMode == gpu::TileMode::kLinearGeneral) {
    // Captures by value, because the function outlives the constructor. The 64-bit product cannot
    // wrap as a 32-bit one could.
    offsetOf_ = [pitch, bytes = pixelBytes_](uint32_t x, uint32_t y) {
      return (uint64_t{y} * pitch + x) * bytes;
    };
    return;
  }
  gpu::MacroTiler tiler;
  EXPECT_EQ(tiler.init(&tiling), 0);
  offsetOf_ = [tiler](uint32_t x, uint32_t y) {
    uint64_t offset = 0;
    tiler.computeElementByteOffset(&offset, x, y, /*z=*/0, /*fragment=*/0);
    return offset;
  };
  // Comes last because it needs the finished offsetOf_. Linear surfaces return earlier and leave
  // tiled_ empty.
  tiled_.emplace(address(), static_cast<uint32_t>(tiling.tileMode), offsetOf_);
}

InputPicture::InputPicture(const Layout& layout, const Painter& paint)
    : image_{static_cast<int>(layout.width), static_cast<int>(layout.height), {}} {
  const gpu::TextureSpec spec = {.width = layout.width,
                                 .height = layout.height,
                                 .pitch = layout.pitch,
                                 .format = {layout.format},
                                 .tileMode = layout.tileMode};
  gpu::Texture texture;
  gpu::TilingParameters tiling;
  EXPECT_EQ(texture.init(&spec), 0);
  EXPECT_EQ(gpu::computeTextureTilingParameters(&tiling, &texture, 0, 0), 0);
  memory_.emplace(tiling, texture.getSizeAlignPacked(), texture.getPitch());
  // Takes the pitch from the texture, since the layout's may be 0.
  input_ = {memory_->address(), layout.format, static_cast<uint32_t>(layout.tileMode),
            layout.width,       layout.height, texture.getPitch()};

  const std::array<Channel, 4>& channels = kChannels.at(layout.format);
  for (int y = 0; y < image_.height; ++y) {
    for (int x = 0; x < image_.width; ++x) {
      Color& color = image_.pixels.emplace_back(paint(x, y));
      uint32_t texel = 0;
      for (size_t i = 0; i < color.size(); ++i) {
        // The painter has to stay within 0 to 1, or the value would spill into the neighbouring
        // channel's bits.
        const double steps = std::round(color[i] * channels[i].largest());
        texel |= static_cast<uint32_t>(steps) << channels[i].shift;
        // Replaces the painted value by what the format can hold. In five bits 0.5 becomes 16 of
        // 31, about 0.516.
        color[i] = steps / channels[i].largest();
      }
      const std::span<std::byte> stored = memory_->pixel(x, y);
      // Copies only the pixel's own bytes, the low two for a 16-bit format. An input pixel may
      // have at most four.
      std::memcpy(stored.data(), &texel, stored.size());
    }
  }
}

Target::Target(const Layout& layout) : layout_(layout) {
  const gpu::RenderTargetSpec spec = {.width = layout.width,
                                      .height = layout.height,
                                      .pitch = layout.pitch,
                                      .format = {layout.format},
                                      .tileMode = layout.tileMode};
  gpu::TilingParameters tiling;
  EXPECT_EQ(descriptor_.init(&spec), 0);
  EXPECT_EQ(gpu::computeRenderTargetTilingParameters(&tiling, &descriptor_, 0), 0);
  memory_.emplace(tiling, descriptor_.getColorSizeAlign(), descriptor_.getPitch());
  // The descriptor takes the address in units of 256 bytes, so its low eight bits have to be zero.
  descriptor_.setBaseAddress256(memory_->address() >> 8);
}

Color Target::pixel(uint32_t x, uint32_t y) const {
  const std::span<std::byte> stored = memory_->pixel(x, y);
  // Cleared first because a 32-bit format fills only the lower half.
  uint64_t bits = 0;
  std::memcpy(&bits, stored.data(), stored.size());
  Color color;
  std::ranges::transform(kChannels.at(layout_.format), color.begin(), [bits](Channel channel) {
    const uint32_t value = bits >> channel.shift & channel.largest();
    // Targets may have 16-bit float channels or 8-bit ones; other widths would be scaled wrongly
    // by 255.
    return channel.bits == 16 ? halfToDouble(value) : value / 255.0;
  });
  return color;
}

// Poisons the area's pixels in a copy of the whole memory, which must then be poison throughout.
// An empty area therefore demands that nothing was written.
bool Target::isUntouchedOutside(const Rectangle& area) const {
  std::vector<std::byte> copy = bytes();
  for (uint32_t y = area.top; y < area.bottom; ++y) {
    for (uint32_t x = area.left; x < area.right; ++x) {
      const std::span<std::byte> stored = memory_->pixel(x, y);
      std::fill_n(&copy[stored.data() - memory_->all().data()], stored.size(),
                  PixelMemory::kPoison);
    }
  }
  return copy == std::vector(copy.size(), PixelMemory::kPoison);
}

}  // namespace qev::s3d::test
