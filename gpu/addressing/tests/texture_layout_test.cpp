/*
 * Checks where the levels and slices of a texture lie in memory and how large the whole is. Known
 * sizes come first, then a comparison of table-driven results with computed ones, and then sweeps
 * showing that the ranges of all levels and slices follow each other without gaps. Further tests
 * check that a render target made from one level gets the address and tile mode that the layout
 * gives it. Offsets and sizes are in bytes, but base addresses count units of 256 bytes.
 */
#include <bit>

#include "surfaces.h"

namespace qev::gpu::test {
namespace {

using Range = std::pair<uint64_t, uint64_t>;  // offset and size

Range rangeOf(const Texture& texture, uint32_t level, uint32_t slice) {
  Range range;
  EXPECT_EQ(Texture::getSurfaceOffsetSize(&range.first, &range.second, &texture, level, slice), 0);
  return range;
}

// `bit_width` gives the length of the full chain: 256 has 9 levels, from 256 down to 1.
TextureSpec squareChain(uint32_t width, DataFormat format, TileMode tileMode = TileMode::kThin1d) {
  return {.width = width,
          .height = width,
          .numMips = static_cast<uint32_t>(std::bit_width(width)),
          .format = format,
          .tileMode = tileMode};
}

TEST(TextureLayout, KnownSizes) {
  TextureSpec spec = squareChain(256, kRgba8);
  // The levels take 262,144 + 65,536 + 16,384 + 4,096 + 1,024 bytes. The remaining four, from 8 by
  // 8 down, take 256 each, since none is smaller than one tile. That makes 350,208.
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(350'208, 256));
  // A level past the end is not refused here: 20 yields the range of level 8, the last one.
  EXPECT_EQ(rangeOf(texture(spec), 20, 0), Range(349'952, 256));
  spec.pitch = 512;
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(699'648, 256));

  spec = squareChain(256, kRgba8, TileMode::kThin2d);
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(350'208, 32768));
  spec.numSlices = 4;
  // All slices of a level come before the next level. Four slices each of levels 0 and 1 take
  // 1,048,576 + 262,144 bytes, and two slices of level 2 add 32,768, which gives 1,343,488.
  EXPECT_EQ(rangeOf(texture(spec), 2, 2), Range(1'343'488, 16384));

  const Texture blocks = texture(squareChain(1024, kBc7));
  // Blocks are 4 by 4 texels of 16 bytes, so level 0 has 256 * 256 blocks, or 4,096 units of 256
  // bytes. Levels 1 to 3 add 1,024 + 256 + 64, which puts level 4 at unit 5,440.
  EXPECT_EQ(rangeOf(blocks, 4, 0), Range(5440 * 256, 16 * 256));
  EXPECT_EQ(rangeOf(blocks, 10, 0), Range(5476 * 256, 4 * 256));
}

TEST(TextureLayout, MipmappedSlicesArePaddedToAPowerOfTwo) {
  TextureSpec spec = {.type = TextureType::kCube, .width = 8, .height = 8, .format = kRgba8};
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(6 * 256, 256));
  spec.numSlices = 3;
  spec.numMips = 2;
  const Texture cubes = texture(spec);
  // Three cubes have 18 faces, padded to 32 once there are mipmaps. Each face takes 256 bytes in
  // both levels.
  EXPECT_EQ(cubes.getSizeAlignPacked(), packed(32 * 2 * 256, 256));
  // The padding faces can be addressed too: 31 is accepted and 32 is the first one refused.
  EXPECT_EQ(Texture::getSurfaceOffsetSize(nullptr, nullptr, &cubes, 0, 31), 0);
  EXPECT_EQ(Texture::getSurfaceOffsetSize(nullptr, nullptr, &cubes, 0, 32), kInvalidArgument);

  uint64_t size = 0;
  uint32_t align = 0;
  EXPECT_EQ(Texture::getLinearSizeAlign(&size, &align, &cubes), 0);
  EXPECT_EQ(size, 18u * (64 + 16) * 4) << "but not in a linear image";
  EXPECT_EQ(align, 1u);
}

TEST(TextureLayout, SizesBeyond32Bits) {
  const Texture huge =
      texture({.width = 16384, .height = 16384, .numSlices = 3, .format = kRgba32Float});
  uint64_t size = 0;
  uint32_t align = 0;
  EXPECT_EQ(Texture::getSizeAlign(&size, &align, &huge), 0);
  EXPECT_EQ(size, 3ull << 32);
  // The packed form keeps only the low 32 bits of the size, and 3 * 2^32 has none set. Sizes of 4
  // GiB or more have to be read through `getSizeAlign`.
  EXPECT_EQ(huge.getSizeAlignPacked(), packed(0, 256));
  EXPECT_EQ(rangeOf(huge, 0, 2), Range(2ull << 32, 1ull << 32));
}

// The table serves only the thin mode. The display mode has the same sizes, but computes them.
TEST(TextureLayout, TableAgreesWithTheComputation) {
  // The one-bit format is absent because there the two ways disagree, as the next test shows.
  for (const DataFormat format : {kR8, kR16, kRgba8, kRgba16Float, kRgba32Float, kBc1, kBc7}) {
    for (uint32_t log2Width = 0; log2Width <= 14; ++log2Width) {
      SCOPED_TRACE(testing::Message() << std::hex << format.value << " at 2^0x" << log2Width);
      const Texture looked = texture(squareChain(1 << log2Width, format));
      const Texture computed = texture(squareChain(1 << log2Width, format, TileMode::kDisplay1d));
      EXPECT_EQ(looked.getSizeAlignPacked(), computed.getSizeAlignPacked());
      for (uint32_t level = 0; level <= log2Width; ++level) {
        EXPECT_EQ(rangeOf(looked, level, 0), rangeOf(computed, level, 0));
      }
    }
  }
}

TEST(TextureLayout, TableGivesOneBitTexelsAByteEach) {
  TextureSpec spec = {.width = 256, .height = 256, .format = kOneBit};
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(65536, 256));
  spec.tileMode = TileMode::kDisplay1d;
  EXPECT_EQ(texture(spec).getSizeAlignPacked(), packed(8192, 256));
}

TEST(TextureLayout, TableIsNotUsedForWhatItLacks) {
  Texture square = texture(squareChain(256, kRgba8));
  // The chain ends at level 8, so these ranges name levels that don't exist. They must not add to
  // the size.
  for (const uint32_t lastLevel : {9, 15}) {
    square.setMipLevelRange(0, lastLevel);
    EXPECT_EQ(square.getSizeAlignPacked(), packed(350'208, 256));
  }
  square.setMipLevelRange(0, 8);
  for (const uint32_t code : {0, 13, 15, 63}) {
    square.setDataFormat({code});
    // A packed size of 0 with no alignment is how a refused format shows up here, as this call
    // returns no status.
    EXPECT_EQ(square.getSizeAlignPacked(), 0u) << code;
    EXPECT_EQ(Texture::getSurfaceOffsetSize(nullptr, nullptr, &square, 0, 0), kInvalidArgument);
  }
}

// Visits the ranges in memory order, level by level and slice by slice, and requires each to begin
// where the previous one ended. `numSlices` is the padded count: leaving out a padding slice would
// show up as a gap before the next level.
void expectRangesPartitionTheSize(const Texture& subject, uint32_t numSlices) {
  uint64_t next = 0;
  for (uint32_t level = 0; level <= subject.getLastMipLevel(); ++level) {
    for (uint32_t slice = 0; slice < numSlices; ++slice) {
      const Range range = rangeOf(subject, level, slice);
      ASSERT_EQ(range.first, next) << "level " << level << ", slice " << slice;
      ASSERT_GT(range.second, 0u);
      next += range.second;
    }
  }
  // This relies on the total staying below 4 GiB, because the packed size has only 32 bits.
  EXPECT_EQ(next, unpackSize(subject.getSizeAlignPacked()));
}

TEST(TextureLayout, LevelsAndSlicesPartitionTheTexture) {
  // The second number is the padded slice count. Three slices with mipmaps become 4 and six cube
  // faces become 8, but three slices without mipmaps stay 3. A volume counts as one slice whose
  // range holds its whole depth.
  const std::pair<TextureSpec, uint32_t> specsAndSlices[] = {
      {{.width = 300, .height = 200, .numMips = 9, .numSlices = 3}, 4},
      {{.width = 512, .height = 512, .numMips = 4, .numSlices = 2}, 2},
      {{.width = 100, .height = 7, .numSlices = 3}, 3},
      {{.type = TextureType::kCube, .width = 256, .height = 256, .numMips = 9}, 8},
      {{.type = TextureType::k3d, .width = 130, .height = 20, .depth = 300, .numMips = 9}, 1},
  };
  // The binding is a copy, so the loops can change the tile mode, GPU mode and format without
  // touching the table.
  for (auto [spec, numSlices] : specsAndSlices) {
    // The rotated modes are left out, since their small levels have nothing to fall back to.
    for (uint32_t mode = 0; mode <= 26; ++mode) {
      for (const GpuMode gpuMode : {kBase, kEnhanced}) {
        SCOPED_TRACE(testing::Message() << spec.width << " wide in tile mode " << mode);
        spec.tileMode = TileMode{mode};
        spec.minGpuMode = gpuMode;
        spec.format = mode % 2 == 0 ? kRgba8 : kBc1;
        expectRangesPartitionTheSize(texture(spec), numSlices);
      }
    }
  }
}

void expectTargetsLieOnTheirLevel(const Texture& source, uint32_t level) {
  TilingParameters parameters;
  ASSERT_EQ(computeTextureTilingParameters(&parameters, &source, level, 0), 0);
  // The division loses nothing as long as levels start on multiples of 256 bytes, and it brings
  // the offset into the unit of the base address.
  const uint64_t address256 = source.getBaseAddress256() + rangeOf(source, level, 0).first / 256;

  RenderTarget color;
  ASSERT_EQ(color.initFromTexture(&source, level, 0, nullptr, nullptr), 0);
  EXPECT_EQ(color.getBaseAddress256(), address256);
  EXPECT_EQ(color.getTileMode(), parameters.tileMode);

  // The depth modes come first in the enumeration, so this comparison keeps the colour modes away
  // from the depth target.
  if (source.getTileMode() <= TileMode::kDepthPrt2d1024) {
    DepthRenderTarget depth;
    ASSERT_EQ(depth.initFromTextures(&source, nullptr, level, nullptr), 0);
    EXPECT_EQ(depth.getZWriteAddress256(), address256);
    EXPECT_EQ(depth.getTileMode(), parameters.tileMode);
    // The word holds the number of 8 by 8 tiles in the level minus one, and a tile of 32-bit depth
    // is 64 * 4 = 256 bytes. A level of a single tile therefore stores 0.
    EXPECT_EQ((depth.words[7] + 1) * 64 * sizeof(float), rangeOf(source, level, 0).second);
  }
}

TEST(TextureLayout, TargetOfALevelHasItsAddressAndTileMode) {
  for (uint32_t mode = 0; mode <= 26; ++mode) {
    for (const GpuMode gpuMode : {kBase, kEnhanced}) {
      Texture source = texture({.width = 1000,
                                .height = 600,
                                .numMips = 7,
                                .format = kDepth32,
                                .tileMode = TileMode{mode},
                                .minGpuMode = gpuMode});
      source.setBaseAddress256(0x100000);
      // A swizzle that isn't 0 shows that it stays out of the base addresses compared for each
      // level.
      source.setBaseAddressSwizzle(3);
      for (uint32_t level = 0; level <= source.getLastMipLevel(); ++level) {
        SCOPED_TRACE(testing::Message() << "level " << level << " in tile mode " << mode);
        expectTargetsLieOnTheirLevel(source, level);
      }
    }
  }
}

TEST(TextureLayout, ParametersOfOneLevel) {
  Texture depth = texture({.type = TextureType::kCube,
                           .width = 500,
                           .height = 500,
                           .numMips = 5,
                           .format = kDepth32,
                           .tileMode = TileMode::kDepth2d256,
                           .minGpuMode = kEnhanced});
  depth.setBaseAddressSwizzle(5);
  TilingParameters level;
  // Slice 7 is one of the two padding faces of the mipmapped cube and is still accepted.
  ASSERT_EQ(computeTextureTilingParameters(&level, &depth, 4, 7), 0);
  using Fields = std::array<uint32_t, 8>;
  // Level 4 is 500 >> 4 = 31 texels wide, whereas the pitch is that of level 0, padded to 512. At
  // that size the level has left the macro-tiled mode for `kDepth1d`.
  EXPECT_EQ((Fields{level.width, level.height, level.depth, level.basePitch, level.mipLevel,
                    level.arraySlice, level.bitsPerElement, level.baseSwizzle}),
            (Fields{31, 31, 1, 512, 4, 7, 32, 5}));
  EXPECT_EQ(level.tileMode, TileMode::kDepth1d);
  EXPECT_EQ(level.gpuMode, kEnhanced);
  EXPECT_EQ(level.flags, 0x3012u);

  depth.setDataFormat(kStencil8);
  ASSERT_EQ(computeTextureTilingParameters(&level, &depth, 0, 0), 0);
  // Compared with the depth format, bit 1 has gone and bit 2 has come: a depth surface and a
  // stencil surface are marked separately.
  EXPECT_EQ(level.flags, 0x3014u);
}

TEST(TextureLayout, RefusedQueries) {
  const Texture volume = texture(
      {.type = TextureType::k3d, .width = 8, .height = 8, .depth = 8, .numMips = 2, .format = kR8});
  TilingParameters level;
  // Levels are checked strictly here, unlike in `getSurfaceOffsetSize`, which falls back to the
  // last level. A volume also has just slice 0, as its depth isn't counted in slices.
  EXPECT_EQ(computeTextureTilingParameters(&level, &volume, 2, 0), kInvalidArgument);
  EXPECT_EQ(computeTextureTilingParameters(&level, &volume, 0, 1), kInvalidArgument);
  EXPECT_EQ(computeTextureTilingParameters(&level, nullptr, 0, 0), kInvalidArgument);
  EXPECT_EQ(computeTextureTilingParameters(nullptr, &volume, 0, 0), kInvalidArgument);
  EXPECT_EQ(Texture::getSurfaceOffsetSize(nullptr, nullptr, nullptr, 0, 0), kInvalidArgument);

  uint64_t size = 0;
  uint32_t align = 0;
  for (const auto query : {Texture::getSizeAlign, Texture::getLinearSizeAlign}) {
    EXPECT_EQ(query(nullptr, &align, &volume), kInvalidArgument);
    EXPECT_EQ(query(&size, nullptr, &volume), kInvalidArgument);
    EXPECT_EQ(query(&size, &align, nullptr), kInvalidArgument);
  }

  Texture rotated =
      texture({.width = 128, .height = 64, .format = kRgba8, .tileMode = TileMode::kRotated2d});
  rotated.setMipLevelRange(0, 1);
  EXPECT_EQ(Texture::getSizeAlign(&size, &align, &rotated), kInvalidArgument);
  // Level 0 takes 128 * 64 * 4 = 32,768 bytes and is already added when level 1 finds no smaller
  // mode. Callers must therefore look at the status before using the size, which isn't left
  // untouched on failure.
  EXPECT_EQ(size, 32768u) << "the levels before the failure";
}

}  // namespace
}  // namespace qev::gpu::test
