/*
 * Checks the sizes and addresses computed for the metadata kept beside colour and depth surfaces:
 * cmask, htile, fmask and DCC keys. The size tests compare known numbers, obtained from explicit
 * dimensions and from filled-in targets, through two wrappers that hide the output pointers. The
 * address tests pin single tiles first, then walk whole planes using the plane sizes reported by
 * the size functions, so a size that is too small fails there as well.
 */
#include "qev/gpu/metadata.h"

#include <vector>

#include "both_modes.h"
#include "surfaces.h"

namespace qev::gpu::test {
namespace {

// Size, alignment, pitch and height.
using Info = std::array<uint64_t, 4>;

template <typename Sizer, typename... Arguments>
Info infoOf(Sizer sizer, Arguments... arguments) {
  // A refused call that writes nothing leaves these zeros in the returned Info, so the caller's
  // comparison fails along with the status check.
  uint64_t size = 0;
  uint32_t align = 0;
  uint32_t pitch = 0;
  uint32_t height = 0;
  EXPECT_EQ(sizer(&size, &align, &pitch, &height, arguments...), 0);
  // The outputs are optional: the same arguments must succeed with each pointer null.
  EXPECT_EQ(sizer(nullptr, nullptr, nullptr, nullptr, arguments...), 0);
  return {size, align, pitch, height};
}

template <typename Sizer, typename... Arguments>
int32_t statusOf(Sizer sizer, Arguments... arguments) {
  return sizer(nullptr, nullptr, nullptr, nullptr, arguments...);
}

RenderTarget color(uint32_t width, uint32_t height, GpuMode gpuMode) {
  return colorTarget({.width = width,
                      .height = height,
                      .format = kRgba8,
                      .tileMode = TileMode::kThin2d,
                      .minGpuMode = gpuMode});
}

DepthRenderTarget depth(uint32_t width, uint32_t height, GpuMode gpuMode) {
  return depthTarget({.width = width, .height = height, .minGpuMode = gpuMode});
}

TEST(MetadataSize, FromExplicitSizes) {
  const auto cmask = computeCmaskInfoFromSize;
  // In tiles of 8 by 8 pixels the plane is 256 by 160, and each tile takes half a byte: 40,960 / 2
  // = 20,480 bytes. In the next row a slice has 64 * 64 / 2 = 2,048 bytes, and three slices have
  // 6,144.
  EXPECT_EQ(infoOf(cmask, 1920, 1080, 1, false), (Info{20480, 2048, 2048, 1280}));
  EXPECT_EQ(infoOf(cmask, 100, 100, 3, false), (Info{6144, 2048, 512, 512}));
  EXPECT_EQ(infoOf(cmask, 100, 100, 1, true), (Info{2048, 2048, 128, 2048}));

  const auto htile = computeHtileInfoFromSize;
  EXPECT_EQ(infoOf(htile, 1920, 1080, 1, false), (Info{196'608, 2048, 2048, 1536}));
  // One slice is 16 * 16 tiles of 4 bytes, or 1,024 bytes, and 17 slices are 17,408. The reported
  // 32,768 shows that the total is padded further than the 2,048 alignment alone requires.
  EXPECT_EQ(infoOf(htile, 100, 100, 17, true), (Info{32768, 2048, 128, 128}));
  EXPECT_EQ(infoOf(htile, 1 << 20, 1 << 20, 1, false), (Info{1ull << 36, 2048, 1 << 20, 1 << 20}));

  EXPECT_EQ(
      infoOf(computeFmaskInfoFromSize, 1920, 1080, 2, TileMode::kThin2d, DataFormat{0x224431}),
      (Info{2 * 2048 * 1152, 32768, 2048, 1152}));

  for (const auto sizer : {cmask, htile}) {
    // Padding 0xFFFFFFFF to a larger multiple would wrap around 32 bits and yield a tiny plane. In
    // the third call each side fits, but 2^28 * 2^28 tiles in 2^31 slices make 2^87, which is more
    // than 64 bits hold.
    EXPECT_EQ(statusOf(sizer, 0xFFFFFFFF, 8, 1, false), kInvalidArgument);
    EXPECT_EQ(statusOf(sizer, 8, 0xFFFFFFFF, 1, true), kInvalidArgument);
    EXPECT_EQ(statusOf(sizer, 1u << 31, 1u << 31, 1u << 31, false), kInvalidArgument);
  }
}

TEST(MetadataSize, SixteenPipesHaveLargerMacroTiles) {
  const RenderTarget colorPlane = color(100, 100, kEnhanced);
  EXPECT_EQ(infoOf(computeCmaskInfo, &colorPlane), (Info{4096, 4096, 512, 1024}));
  DepthRenderTarget depthPlane = depth(100, 100, kEnhanced);
  EXPECT_EQ(infoOf(computeHtileInfo, &depthPlane), (Info{32768, 4096, 1024, 512}));
  // Bit 17 selects the texture-compatible layout. Here it raises only the alignment, from 4,096 to
  // 32,768.
  depthPlane.words[10] |= 1 << 17;
  EXPECT_EQ(infoOf(computeHtileInfo, &depthPlane), (Info{32768, 32768, 1024, 512}));
}

TEST(MetadataSize, EachGpuModeHasItsOwnLinearCmaskField) {
  const Info tiled = {2048, 2048, 512, 512};
  const Info linear = {2048, 2048, 128, 2048};
  RenderTarget target = color(100, 100, kBase);
  // Bit 19 is the linear field that counts in base mode. The expectation follows the mode the
  // process runs in, although the target itself is built for base mode.
  target.words[4] |= 1 << 19;
  EXPECT_EQ(infoOf(computeCmaskInfo, &target), runsInEnhancedMode() ? tiled : linear);
  // Shifts bind tighter than `|`, so both bits are toggled: 19 is cleared and 29, the enhanced
  // mode's field, is set.
  target.words[4] ^= 1 << 19 | 1 << 29;
  EXPECT_EQ(infoOf(computeCmaskInfo, &target), runsInEnhancedMode() ? linear : tiled);
}

TEST(MetadataSize, DccKeysFillEveryPipe) {
  const RenderTarget small = color(100, 100, kEnhanced);
  uint64_t size = 0;
  uint32_t align = 0;
  EXPECT_EQ(computeDccInfo(&size, &align, &small), 0);
  // The size is smaller than the alignment, so a caller placing data behind the keys can't assume
  // that the size is a multiple of it.
  EXPECT_EQ(packSizeAlign(size, align), packed(4096, 32768));

  const RenderTarget linear = colorTarget({.width = 64, .height = 64, .format = kRgba8});
  EXPECT_EQ(computeDccInfo(&size, &align, &linear), kInvalidArgument);
  EXPECT_EQ(computeDccInfo(&size, &align, nullptr), kInvalidArgument);
}

TEST(MetadataSize, Failures) {
  EXPECT_EQ(statusOf(computeCmaskInfo, nullptr), kInvalidArgument);
  EXPECT_EQ(statusOf(computeHtileInfo, nullptr), kInvalidArgument);
  EXPECT_EQ(statusOf(computeFmaskInfo, nullptr), kInvalidArgument);

  RenderTarget colorPlane = colorTarget(
      {.width = 64, .height = 64, .format = kRgba8, .tileMode = TileMode::kLinearGeneral});
  DepthRenderTarget depthPlane{};
  // The second pass repeats the queries with the linear bits set. Both colour bits are needed,
  // since which one is read depends on the running mode.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(statusOf(computeCmaskInfo, &colorPlane), kInconsistentTiling);
    EXPECT_EQ(statusOf(computeHtileInfo, &depthPlane), kInconsistentTiling);
    // Linear metadata needs pipes too.
    colorPlane.words[4] |= 1 << 19 | 1 << 29;
    depthPlane.words[10] |= 1;
  }

  // Starting from 1 lets the check below tell a written zero from an untouched variable.
  uint64_t size = 1;
  EXPECT_EQ(computeFmaskInfo(&size, nullptr, nullptr, nullptr, &colorPlane), kInvalidArgument);
  EXPECT_EQ(size, 0u) << "an fmask's outputs are written in any case";
}

TEST(MetadataAddress, KnownTiles) {
  EXPECT_EQ(computePipeIndex(1, 0, 8), 1u);
  EXPECT_EQ(computePipeIndex(2, 2, 8), 1u);
  // Bit 3 of x matters only with 16 pipes: tile 8 is in pipe 8 there, but in pipe 0 of 8.
  EXPECT_EQ(computePipeIndex(8, 0, 16), 8u);
  EXPECT_EQ(computePipeIndex(8, 0, 8), 0u);

  struct Row {
    uint32_t x, y;
    uint32_t cmask[4];  // linear and tiled with 8 pipes, then with 16
    uint32_t htile[5];  // the same, then texture-compatible
  };
  // Tile (1, 0) lies in pipe 1, which begins 256 bytes in. That is 512 cmask nibbles or 64 htile
  // elements of 4 bytes, as in the first row. The last row is the bottom right tile of a 1920 by
  // 1080 surface.
  const Row rows[] = {
      {1, 0, {512, 512, 512, 512}, {64, 64, 64, 64, 64}},
      {2, 1, {1026, 1026, 1026, 1026}, {130, 130, 130, 130, 136}},
      {77, 45, {8525, 8549, 8357, 433}, {10765, 6693, 10277, 5169, 8237}},
      {239, 134, {29167, 37175, 25079, 41243}, {32303, 45111, 31799, 41019, 33824}},
  };
  // Counted in tiles, as x and y are: 1920 / 8.
  constexpr uint32_t kPitch = 240;
  for (const auto& [x, y, cmask, htile] : rows) {
    SCOPED_TRACE(x);
    for (uint32_t mode = 0; mode < 4; ++mode) {
      const bool isLinear = mode % 2 == 0;
      EXPECT_EQ(computeCmaskNibbleAddress(x, kPitch, y, isLinear, mode >= 2), cmask[mode]);
      EXPECT_EQ(computeHtileElementIndexForLayout(x, kPitch, y, isLinear, mode >= 2), htile[mode]);
    }
    EXPECT_EQ(computeHtileElementIndex(x, kPitch, y, 4), htile[4]);

    uint32_t address = 0;
    // The cmask address counts nibbles, so it equals the table entry, whereas the htile address
    // below counts bytes and is 4 times its element index.
    EXPECT_EQ(computeCmaskAddress(&address, x, y, kPitch, true), 0);
    EXPECT_EQ(address, cmask[0]);
    EXPECT_EQ(computeHtileAddress(&address, x, y, kPitch, false), 0);
    EXPECT_EQ(address, 4 * htile[1]);

    // The pitch is that of the 1,913 pixels, not of the padded row.
    DepthRenderTarget target = depth(1913, 1080, kEnhanced);
    target.words[10] |= 1 << 17;
    EXPECT_EQ(DepthRenderTarget::computeHtileAddress(&address, &target, x, y), 0);
    EXPECT_EQ(address, 4 * htile[4]);
  }
}

// Walks the tiles that cover the target's own pixels, not its padding, and requires each to have
// an address of its own below `numAddresses`. A failed assertion leaves the function, so the null
// checks at the end are then skipped.
template <typename Target>
void expectDistinctAndInside(const Target& target,
                             int32_t (*locate)(uint32_t*, const Target*, uint32_t, uint32_t),
                             uint64_t numAddresses) {
  std::vector<bool> taken(numAddresses);
  for (uint32_t y = 0; y * 8 < target.getHeight(); ++y) {
    for (uint32_t x = 0; x * 8 < target.getWidth(); ++x) {
      uint32_t address = 0;
      // The order matters: the range check must come before the address is used as an index into
      // `taken`.
      ASSERT_TRUE(locate(&address, &target, x, y) == 0 && address < numAddresses && !taken[address])
          << "tile " << x << ", " << y << " at " << address;
      taken[address] = true;
    }
  }
  uint32_t address = 0;
  EXPECT_EQ(locate(nullptr, &target, 0, 0), kInvalidArgument);
  EXPECT_EQ(locate(&address, nullptr, 0, 0), kInvalidArgument);
}

TEST(MetadataAddress, TiledElementsAreDistinctAndInsideThePlane) {
  const std::pair<uint32_t, uint32_t> sizes[] = {{1, 1}, {513, 700}, {1920, 1080}, {2048, 1024}};
  for (const auto& [width, height] : sizes) {
    for (const GpuMode gpuMode : {kBase, kEnhanced}) {
      const RenderTarget colorPlane = color(width, height, gpuMode);
      expectDistinctAndInside(colorPlane, RenderTarget::computeCmaskAddress,
                              2 * infoOf(computeCmaskInfo, &colorPlane)[0]);
      const DepthRenderTarget depthPlane = depth(width, height, gpuMode);
      expectDistinctAndInside(depthPlane, DepthRenderTarget::computeHtileAddress,
                              infoOf(computeHtileInfo, &depthPlane)[0]);
    }
  }
  EXPECT_EQ(computeCmaskAddress(nullptr, 0, 0, 8, false), kInvalidArgument);
  EXPECT_EQ(computeHtileAddress(nullptr, 0, 0, 8, false), kInvalidArgument);
}

TEST(MetadataAddress, RemapsASurfaceAddress) {
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x12345678, 0x12000100, 0, 8, 32, 256, 2, 1), 0x6C8Au);
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x12345678, 0x12000100, 640, 8, 64, 256, 3, 2), 0x6CECu);
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x7654321FF00, 0x76540000000, 0, 32, 8, 256, 0, 1),
            0x191EF8u);
  // The function returns the address itself and has no status to report, so unusable arguments
  // give 0. Each of these rows spoils one argument: a zero in the fourth, a zero in the sixth, and
  // 60 in the seventh.
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x12345678, 0, 0, 0, 32, 256, 2, 1), 0u);
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x12345678, 0, 0, 8, 32, 0, 2, 1), 0u);
  EXPECT_EQ(remapSurfaceAddressToMetadata(0x12345678, 0, 0, 8, 32, 256, 60, 1), 0u);
}

}  // namespace
}  // namespace qev::gpu::test
