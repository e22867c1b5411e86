/*
 * Builds a table of complete mip chains while compiling and hands out pointers into it. For widths
 * from 1 to 16384 and each element class, buildChain() pads every level with padLevel() and places
 * it behind the one before. findSquareMipChain() only checks that a texture fits the table and
 * picks its entry. The entries have static storage, so a caller shares them and must not free
 * them.
 */
#include "addressing/square_mip_chains.h"

#include <bit>

#include "addressing/arithmetic.h"
#include "addressing/element_shape.h"
#include "addressing/tile_tables.h"
#include "qev/gpu/powers_of_two.h"

namespace qev::gpu {
namespace {

// Indexed by log2 of the element's bytes, plus kBlockClassShift for a compressed block.
constexpr std::array<ElementShape, 7> kElementClasses = {
    {{8}, {16}, {32}, {64}, {128}, {64, 4, 4}, {128, 4, 4}}};
constexpr uint32_t kBlockClassShift = 2;
constexpr uint32_t kMaxElementBytes = 16;

struct PaddedLevel {
  uint64_t pitch;  // texels
  uint64_t bytes;
};

// What computeSurfaceInfo() makes of such a level. A test holds the two to each other.
constexpr PaddedLevel padLevel(const ElementShape& element, uint32_t pitch, uint32_t height) {
  const uint64_t columnBytes =
      roundUp(element.countRows(height), kMicroTileSide) * element.bits / 8;
  uint64_t columns = roundUp(element.countColumns(pitch), kMicroTileSide);
  // Eight columns of at least eight rows take 64 bytes or more, so this ends after at most three
  // steps. At 8 bits, a level of 8 x 8 grows to 32 columns to fill 256 bytes.
  while (columns * columnBytes % SquareMipChain::kUnitBytes != 0) {
    columns += kMicroTileSide;
  }
  return {.pitch = columns * element.width, .bytes = columns * columnBytes};
}

constexpr SquareMipChain buildChain(const ElementShape& element, uint32_t log2Width) {
  const uint32_t width = 1u << log2Width;
  SquareMipChain chain{};
  chain.pitch = static_cast<uint16_t>(padLevel(element, width, width).pitch);
  uint32_t offset = 0;
  for (uint32_t level = 0; level <= log2Width; ++level) {
    // Lower levels shrink the padded pitch, not the width: at 8 bits and width 8 the pitch is 32,
    // so level 1 is padded from 16 x 4.
    const uint64_t bytes = padLevel(element, chain.pitch >> level, width >> level).bytes;
    const auto size = static_cast<uint32_t>(bytes / SquareMipChain::kUnitBytes);
    chain.levels[level] = {.offset = offset, .size = size};
    offset += size;
  }
  return chain;
}

// Indexed by log2 of the width, then by the element class.
constexpr auto kChains = [] {
  std::array<std::array<SquareMipChain, kElementClasses.size()>, SquareMipChain::kMaxLevels>
      chains{};
  for (uint32_t log2Width = 0; log2Width < chains.size(); ++log2Width) {
    for (size_t elementClass = 0; elementClass < kElementClasses.size(); ++elementClass) {
      chains[log2Width][elementClass] = buildChain(kElementClasses[elementClass], log2Width);
    }
  }
  return chains;
}();

bool isSquarePowerOfTwo(const Texture& texture) {
  const TextureType type = texture.getType();
  return (type == TextureType::k2d || type == TextureType::k2dArray ||
          type == TextureType::kCube) &&
         texture.getWidth() == texture.getHeight() && isPowerOfTwo(texture.getWidth());
}

}  // namespace

const SquareMipChain* findSquareMipChain(const Texture& texture) {
  const DataFormat format = texture.getDataFormat();
  const uint32_t elementBytes = format.getBytesPerElement();
  if (texture.getTileMode() != TileMode::kThin1d || !isSquarePowerOfTwo(texture) ||
      !isPowerOfTwo(elementBytes) || elementBytes > kMaxElementBytes) {
    return nullptr;
  }
  const uint32_t log2Width = std::countr_zero(texture.getWidth());
  // A block of 8 bytes gets 3 + 2 = 5, one of 16 bytes 4 + 2 = 6.
  const uint32_t elementClass =
      std::countr_zero(elementBytes) + (format.isBlockCompressed() ? kBlockClassShift : 0);
  const SquareMipChain& chain = kChains[log2Width][elementClass];
  // Another pitch would change the level sizes, and levels past log2Width are left zero, so both
  // cases must miss.
  const bool matches = texture.getPitch() == chain.pitch && texture.getLastMipLevel() <= log2Width;
  return matches ? &chain : nullptr;
}

}  // namespace qev::gpu
