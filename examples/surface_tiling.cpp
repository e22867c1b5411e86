// Lays a picture out in the tiled order that the GPU reads, as a texture holds it, and brings it
// back. The picture of the texture's memory shows how the tiles scatter the rows.

#include <cstdio>
#include <cstring>
#include <vector>

#include "qev/gpu/command_buffer.h"
#include "qev/gpu/surface_tiling.h"
#include "qev/gpu/texture.h"
#include "qev/host/kernel.h"
#include "support/picture.h"

namespace {

using namespace qev;
using examples::Color;

constexpr uint32_t kSide = 256;
constexpr uint32_t kProbeX = 200;  // an element to look for in the tiled memory
constexpr uint32_t kProbeY = 40;

struct Pixel {
  Color color;
  uint8_t alpha;

  bool operator==(const Pixel&) const = default;
};

// Rings on a gradient, so that a tile out of place shows.
Pixel paint(uint32_t x, uint32_t y) {
  const uint32_t dx = x > kSide / 2 ? x - kSide / 2 : kSide / 2 - x;
  const uint32_t dy = y > kSide / 2 ? y - kSide / 2 : kSide / 2 - y;
  const bool ring = (dx * dx + dy * dy) / 400 % 2 == 0;
  const auto shade = static_cast<uint8_t>(x);
  return {ring ? Color{250, 200, 60} : Color{shade, 90, static_cast<uint8_t>(255 - shade)}, 255};
}

bool save(const char* path, const Pixel* pixels) {
  examples::Picture picture(kSide, kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      picture.setPixel(x, y, pixels[y * kSide + x].color);
    }
  }
  return picture.save(path);
}

bool describeTexture(gpu::Texture* texture) {
  gpu::TextureSpec spec;
  spec.type = gpu::TextureType::k2d;
  spec.width = kSide;
  spec.height = kSide;
  spec.format = gpu::DataFormat::buildWithDefaultSwizzle(gpu::SurfaceFormat::k8_8_8_8,
                                                         gpu::ChannelType::kUnorm);
  spec.tileMode = gpu::TileMode::kThin2d;
  return texture->init(&spec) == gpu::kOk;
}

}  // namespace

int main() {
  gpu::Texture texture;
  if (!describeTexture(&texture)) {
    std::fputs("The texture could not be described.\n", stderr);
    return 1;
  }
  // GPU memory is page-aligned, which is more than any texture asks for.
  const gpu::PackedSizeAlign needed = texture.getSizeAlignPacked();
  const host::GpuMemory memory(gpu::unpackSize(needed));
  texture.setBaseAddress256(gpu::gpuAddress(memory.data()) >> 8);

  std::vector<Pixel> image(kSide * kSide);
  for (uint32_t y = 0; y < kSide; ++y) {
    for (uint32_t x = 0; x < kSide; ++x) {
      image[y * kSide + x] = paint(x, y);
    }
  }

  const uint32_t mipLevel = 0;
  const uint32_t arraySlice = 0;
  gpu::TilingParameters level;
  uint64_t offset;
  gpu::computeTextureTilingParameters(&level, &texture, mipLevel, arraySlice);
  gpu::Texture::getSurfaceOffsetSize(&offset, nullptr, &texture, mipLevel, arraySlice);
  std::byte* const textureMemory = memory.data();
  const int32_t result = gpu::tileSurface(textureMemory + offset, image.data(), &level);

  // Where one element went, read back from the texture's memory.
  uint64_t elementOffset = 0;
  Pixel element = {};
  gpu::computeTiledElementByteOffset(&elementOffset, &level, kProbeX, kProbeY, 0, 0);
  std::memcpy(&element, textureMemory + offset + elementOffset, sizeof(element));

  std::vector<Pixel> back(kSide * kSide);
  const int32_t detiled = gpu::detileSurface(back.data(), textureMemory + offset, &level);
  const auto* tiled = reinterpret_cast<const Pixel*>(textureMemory + offset);
  if (!save("tiling_image.png", image.data()) || !save("tiling_memory.png", tiled)) {
    std::fputs("Could not write the pictures.\n", stderr);
    return 1;
  }

  const bool moved = std::memcmp(tiled, image.data(), image.size() * sizeof(Pixel)) != 0;
  const size_t plainOffset = (kProbeY * kSide + kProbeX) * sizeof(Pixel);
  std::printf(
      "Element (%u, %u) lies at byte %llu of the texture, where a plain image has it at %zu.\n",
      kProbeX, kProbeY, static_cast<unsigned long long>(elementOffset), plainOffset);
  std::printf("Detiled, the picture is %s.\n", back == image ? "whole again" : "damaged");
  const bool found = element == paint(kProbeX, kProbeY);
  return result == gpu::kOk && detiled == gpu::kOk && moved && found && back == image ? 0 : 1;
}
