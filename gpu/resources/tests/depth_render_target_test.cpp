/*
 * Checks the register words, sizes and refusals of depth render targets, and the conversions
 * between them and textures in both directions. The tests compare whole word arrays, so a bit that
 * strays into a neighbouring field fails them too. Where the two GPU modes differ, the expected
 * value branches on runsInEnhancedMode(). Several tests change one target step by step and check
 * it after each step, so the order of their statements matters.
 */
#include "qev/gpu/depth_render_target.h"

#include <bit>

#include "both_modes.h"
#include "surfaces.h"

namespace qev::gpu::test {
namespace {

using Spec = DepthRenderTargetSpec;
using Words = std::array<uint32_t, 13>;
using TextureWords = std::array<uint32_t, 8>;

constexpr Spec kDepthAndStencil = {.width = 1920,
                                   .height = 1080,
                                   .numSlices = 2,
                                   .stencilFormat = StencilFormat::k8,
                                   .tileMode = TileMode::kDepth2d256,
                                   .minGpuMode = kBase};

constexpr Spec kReadableHtile = {.width = 1920,
                                 .height = 1080,
                                 .zFormat = ZFormat::k16,
                                 .tileMode = TileMode::kThin2d,  // overridden by the flags
                                 .minGpuMode = kEnhanced,
                                 .flags = 0x3};

// Two slices of 512 x 512 with all their levels.
Texture plane(DataFormat format, uint32_t address256, GpuMode gpuMode = kEnhanced) {
  // Ten levels take 512 down to 1. The address counts units of 256 bytes, as the level offsets
  // checked further down show. Two planes made here differ only in format, address and GPU mode,
  // so they match as depth and stencil until a test changes one.
  Texture result = texture({.width = 512,
                            .height = 512,
                            .numMips = 10,
                            .numSlices = 2,
                            .format = format,
                            .tileMode = TileMode::kDepth2d256,
                            .minGpuMode = gpuMode});
  result.setBaseAddress256(address256);
  return result;
}

int32_t statusOf(const Texture* depth, const Texture* stencil, uint32_t mipLevel = 0) {
  DepthRenderTarget target;
  return target.initFromTextures(depth, stencil, mipLevel, nullptr);
}

TEST(DepthRenderTarget, SpecDefaultsFollowTheGpu) {
  // Starts from a filled spec, so that a field init() forgets keeps its old value and shows.
  Spec spec = kDepthAndStencil;
  spec.init();
  using Fields = std::array<uint32_t, 10>;
  const uint32_t mode = runsInEnhancedMode();
  // The cast compiles only while the spec is exactly ten 32-bit words. The fourth is the slice
  // count and the fifth the depth format, 3 for 32-bit float. The tile mode is 2 and the GPU mode
  // 1 on an enhanced GPU; on a base one both are 0.
  EXPECT_EQ(std::bit_cast<Fields>(spec), (Fields{0, 0, 0, 1, 3, 0, 2 * mode, mode, 0, 0}));
}

TEST(DepthRenderTarget, StencilWidensBothPlanes) {
  const DepthRenderTarget target = depthTarget(kDepthAndStencil);
  // Word 6 holds 2048 / 8 - 1 = 0xFF and, from bit 11, 1152 / 8 - 1 = 0x8F. Word 7 counts the 8 x
  // 8 tiles of a slice less one: 2048 * 1152 / 64 - 1 = 0x8FFF. Word 8 has the last slice, 1, from
  // bit 13, and word 12 the unpadded 1920 x 1080.
  EXPECT_EQ(target.words, (Words{0x80204003, 0x20204001, 0, 0, 0, 0, 0x478FF, 0x8FFF, 0x2000, 0, 8,
                                 0x1A0C41, 0x04380780}));
  // The depth plane takes the stencil plane's pitch, but not its 1,152 rows.
  EXPECT_EQ(target.getZSizeAlign(), packed(2 * 2048 * 1088 * 4, 32768));
  EXPECT_EQ(target.getStencilSizeAlign(), packed(2 * 2048 * 1152, 32768));
  EXPECT_EQ(target.getStencilSliceSize(), 2048u * 1152);
  EXPECT_EQ(target.getHtileSizeAlign(), 0u);

  uint64_t offset = 0;
  uint64_t size = 0;
  // Either output may be null. Slice 1 starts one slice size in, and index 2 is already past the
  // end.
  EXPECT_EQ(DepthRenderTarget::getZSliceOffsetSize(&offset, nullptr, &target, 1), 0);
  EXPECT_EQ(DepthRenderTarget::getStencilSliceOffsetSize(nullptr, &size, &target, 1), 0);
  EXPECT_EQ(offset, 2048u * 1088 * 4);
  EXPECT_EQ(size, 2048u * 1152);
  EXPECT_EQ(DepthRenderTarget::getZSliceOffsetSize(&offset, &size, &target, 2), kInvalidArgument);
  EXPECT_EQ(DepthRenderTarget::getZSliceOffsetSize(&offset, &size, nullptr, 0), kInvalidArgument);
}

TEST(DepthRenderTarget, StencilAlone) {
  const DepthRenderTarget target = depthTarget({.width = 100,
                                                .height = 100,
                                                .zFormat = ZFormat::kInvalid,
                                                .stencilFormat = StencilFormat::k8,
                                                .tileMode = TileMode::kDepth2d128,
                                                .minGpuMode = kEnhanced,
                                                .log2Samples = 1});
  // Without a depth plane the two low bits of word 0 are 0, but the sample exponent still goes
  // there, as 1 from bit 2. The 100 x 100 surface is padded to 256 x 128, so word 6 holds 31 and
  // 15, and word 7 holds 256 * 128 / 64 - 1 = 511.
  EXPECT_EQ(target.words, (Words{0x80102004, 0x20102001, 0, 0, 0, 0, 0x781F, 511, 0, 0, 8, 0x131241,
                                 0x00640064}));
  EXPECT_EQ(target.getZSizeAlign(), 0u);

  TilingParameters parameters;
  EXPECT_EQ(computeStencilTilingParameters(&parameters, &target, 0), 0);
  EXPECT_EQ(parameters.flags, 0x2004u);
  EXPECT_EQ(parameters.numFragments, 2u);
  EXPECT_EQ(computeDepthTilingParameters(&parameters, &target, 0), kInvalidArgument);
  EXPECT_EQ(computeStencilTilingParameters(nullptr, &target, 0), kInvalidArgument);
}

TEST(DepthRenderTarget, TextureCompatibleHtile) {
  const DepthRenderTarget target = depthTarget(kReadableHtile);
  // Bit 29 of word 0 turns the htile on, and bit 17 of word 10 marks it as readable by a texture.
  EXPECT_EQ(target.words, (Words{0xA0C08001, 0x20408000, 0, 0, 0, 0, 0x478FF, 0x8FFF, 0, 0, 0x20008,
                                 0x131240, 0x04380780}));
  // This equals four bytes for each 8 x 8 tile of 2048 x 1536, so the htile is padded further than
  // the plane with its 1,152 rows.
  EXPECT_EQ(target.getHtileSizeAlign(), packed(196'608, 32768));
  EXPECT_EQ(target.getStencilSizeAlign(), 0u);

  Spec deeper = kReadableHtile;
  deeper.zFormat = ZFormat::k32Float;
  EXPECT_EQ(depthTarget(deeper).words[0], 0xA2C08003u);
}

TEST(DepthRenderTarget, HtileWithBaseTilingNeedsABaseGpu) {
  Spec spec = kDepthAndStencil;
  DepthRenderTarget target = depthTarget(spec);
  // Bit 0 is raised by hand to give the call something to change. On a base GPU word 10 goes from
  // 9 to 8; on an enhanced one the refused call must leave it at 9.
  target.words[10] |= 1;
  EXPECT_EQ(target.setupHtile(0x2, 3), 0u) << "it has two slices";
  EXPECT_EQ(target.setupHtile(0x2, 2), runsInEnhancedMode() ? 0 : packed(2 * 196'608, 2048));
  EXPECT_EQ(target.words[10], runsInEnhancedMode() ? 9u : 8u);
  // Both are four bytes for each 8 x 8 tile: 2048 * 1152 / 16 = 147,456 while bit 0 is still set,
  // and 2048 * 1536 / 16 = 196,608 once it is clear.
  EXPECT_EQ(target.getHtileSliceSize(), runsInEnhancedMode() ? 147'456u : 196'608u);

  spec.flags = 0x1;
  EXPECT_EQ(target.init(&spec), runsInEnhancedMode() ? kInvalidSpec : 0);
}

TEST(DepthRenderTarget, RefusesBadSpecs) {
  const Spec sound = {.width = 16384, .height = 16384, .numSlices = 4, .log2Samples = 1};
  // Width and height already stand at their limit, so one more row is too many. The sample
  // exponent has to be checked before it is used: shifting a 32-bit one by 32 is undefined in C++,
  // and on x86 it gives 1, which would pass for a single sample.
  expectRefused<DepthRenderTarget>(
      sound, {
                 {"no plane", [](Spec& s) { s.zFormat = ZFormat::kInvalid; }},
                 {"an unused z format", [](Spec& s) { s.zFormat = ZFormat{2}; }},
                 {"no such z format", [](Spec& s) { s.zFormat = ZFormat{5}; }},
                 {"no such stencil format", [](Spec& s) { s.stencilFormat = StencilFormat{3}; }},
                 {"no width", [](Spec& s) { s.width = 0; }},
                 {"too high", [](Spec& s) { s.height = 16385; }},
                 {"too long a pitch", [](Spec& s) { s.pitch = 32768; }},
                 {"no slices", [](Spec& s) { s.numSlices = 0; }},
                 {"too many slices", [](Spec& s) { s.numSlices = 2049; }},
                 {"a shift that would wrap", [](Spec& s) { s.log2Samples = 32; }},
                 {"a readable htile with samples", [](Spec& s) { s.flags = 0x2; }},
                 {"stencil in a colour mode",
                  [](Spec& s) {
                    s.zFormat = ZFormat::kInvalid;
                    s.stencilFormat = StencilFormat::k8;
                    s.tileMode = TileMode::kThin2d;
                  }},
             });
  // 16384 * 16384 texels of 4 bytes with 2 samples and 4 slices are 8 GiB. That is a multiple of
  // 2^32, so the size reads as 0 although the target is sound; the alignment is what tells it from
  // a failure.
  EXPECT_EQ(depthTarget(sound).getZSizeAlign(), packed(0, runsInEnhancedMode() ? 65536 : 32768));
}

TEST(DepthRenderTarget, TileModeSetters) {
  DepthRenderTarget target = depthTarget(kReadableHtile);
  const auto fields = [&] {
    return std::array{target.words[0], target.words[1], target.words[11]};
  };
  // Changes the stencil word alone; word 11, which describes the banks, stays as the depth plane
  // set it.
  target.setStencilTileModeFields(TileMode::kDepth2d128);
  EXPECT_EQ(fields(), (std::array{0xA0C08001u, 0x20102000u, 0x131240u}));
  target.setTileModeFields(TileMode::kDepthPrt2d256);
  EXPECT_EQ(fields(), (std::array{0xA0E04001u, 0x20604000u, 0x131260u}));
  // Changes word 0 and word 11 but not the stencil word. The format, bit 23 and the htile bit of
  // word 0 outlive each of these calls.
  target.setZTileModeFields(TileMode::kDepth2d64);
  EXPECT_EQ(fields(), (std::array{0xA0800001u, 0x20604000u, 0x1D0C41u}));
  target.setZTileModeFields(TileMode::kDepth1d);
  EXPECT_EQ(fields(), (std::array{0xA0D00001u, 0x20604000u, 0x1D0C21u})) << "keeps the banks";
  target.setTileModeFields(TileMode::kDepth1d);
  EXPECT_EQ(fields(), (std::array{0xA0D00001u, 0x20500000u, 0x000C21u})) << "clears them";
}

TEST(DepthRenderTarget, FourAddressesKeepTheirSwizzles) {
  // The depth plane has 8 banks, the stencil plane 16.
  Spec spec = kDepthAndStencil;
  spec.tileMode = TileMode::kDepthPrt2d256;
  spec.minGpuMode = kEnhanced;
  DepthRenderTarget target = depthTarget(spec);
  // The swizzles go in before the addresses, so each address setter has to carry them over.
  target.setZReadAddressSwizzle(9);
  target.setStencilReadAddressSwizzle(10);
  target.setZWriteAddressSwizzle(11);
  target.setStencilWriteAddressSwizzle(12);
  target.setZReadAddress256(0x100);
  target.setStencilReadAddress256(0x200);
  target.setZWriteAddress256(0x300);
  target.setStencilWriteAddress256(0x400);

  using Four = std::array<uint32_t, 4>;
  // A swizzle starts at bit 4 and is cut to the number of banks. For the depth plane 9 & 7 = 1
  // gives 0x110 and 11 & 7 = 3 gives 0x330, while 10 and 12 fit the 16 banks of the stencil plane.
  EXPECT_EQ((Four{target.words[2], target.words[3], target.words[4], target.words[5]}),
            (Four{0x110, 0x2A0, 0x330, 0x4C0}));
  EXPECT_EQ((Four{target.getZReadAddress256(), target.getStencilReadAddress256(),
                  target.getZWriteAddress256(), target.getStencilWriteAddress256()}),
            (Four{0x100, 0x200, 0x300, 0x400}));
  EXPECT_EQ((Four{target.getZReadAddressSwizzle(), target.getStencilReadAddressSwizzle(),
                  target.getZWriteAddressSwizzle(), target.getStencilWriteAddressSwizzle()}),
            (Four{1, 10, 3, 12}));
}

TEST(DepthRenderTargetFromTextures, HasTheAddressesAndTileModeOfItsLevel) {
  Texture depth = plane(kDepth32, 0x10000);
  Texture stencil = plane(kStencil8, 0x20000);
  depth.setBaseAddressSwizzle(1);
  stencil.setBaseAddressSwizzle(2);
  depth.words[7] = 0x30000;

  auto target = poisoned<DepthRenderTarget>();
  PackedSizeAlign htile = 0;
  // Level 0 of the depth plane takes 2 * 512 * 512 * 4 bytes, or 0x2000 units, so level 1 starts
  // at 0x12000 and swizzle 1 adds 0x10. The stencil level lies 0x800 units in, which gives
  // 0x20820. The texture's word 7 arrives as the htile address in word 9.
  EXPECT_EQ(target.initFromTextures(&depth, &stencil, 1, &htile), 0);
  EXPECT_EQ(htile, packed(2 * 32768, 4096));
  // The bank fields are those of 8-bit data: init() would give 0x109240.
  EXPECT_EQ(target.words, (Words{0xA0204003, 0x20204001, 0x12010, 0x20820, 0x12010, 0x20820, 0xF81F,
                                 1023, 0x2000, 0x30000, 8, 0x131240, 0x01000100}));

  // 32 x 32 is smaller than a macro tile, and lies at an address that a swizzle mask would cut.
  EXPECT_EQ(target.initFromTextures(&depth, &stencil, 4, nullptr), 0);
  EXPECT_EQ(target.words, (Words{0x80500003, 0x20500001, 0x12A80, 0x20AA0, 0x12A80, 0x20AA0, 0x1803,
                                 15, 0x2000, 0, 8, 0x1220, 0x00200020}));
}

TEST(DepthRenderTargetFromTextures, CubeHasSixSlicesOfHtile) {
  const Texture cube = texture({.type = TextureType::kCube,
                                .width = 64,
                                .height = 64,
                                .format = kStencil8,
                                .tileMode = TileMode::kDepth2d64,
                                .minGpuMode = kEnhanced});
  DepthRenderTarget target;
  PackedSizeAlign htile = 0;
  // A stencil plane is enough without a depth plane. The spec gives no slice count, yet the six
  // faces of the cube count as slices.
  EXPECT_EQ(target.initFromTextures(nullptr, &cube, 0, &htile), 0);
  EXPECT_EQ(htile, packed(6 * 32768, 4096));
}

TEST(DepthRenderTargetFromTextures, Refusals) {
  const Texture depth = plane(kDepth32, 0);
  const Texture stencil = plane(kStencil8, 0);
  const Texture unorm32 = plane({0x924004}, 0);
  const Texture unorm16 = plane(kR16, 0);
  const Texture thin = texture({.width = 64, .height = 64, .format = kDepth32});
  EXPECT_EQ(statusOf(nullptr, nullptr), kInvalidArgument);
  EXPECT_EQ(statusOf(&unorm16, nullptr), 0);
  EXPECT_EQ(statusOf(&unorm32, nullptr), kInvalidArgument);
  EXPECT_EQ(statusOf(&depth, &unorm16), kInvalidArgument);
  EXPECT_EQ(statusOf(&thin, nullptr), kInvalidArgument);
  EXPECT_EQ(statusOf(&depth, nullptr, 10), kInvalidArgument);

  // A stencil texture without the level.
  const Texture levelless = texture({.width = 512,
                                     .height = 512,
                                     .numSlices = 2,
                                     .format = kStencil8,
                                     .tileMode = TileMode::kDepth2d256,
                                     .minGpuMode = kEnhanced});
  // Succeeds with the complete stencil texture, which pins the next refusal on the absent level.
  EXPECT_EQ(statusOf(&depth, &stencil, 1), 0);
  EXPECT_EQ(statusOf(&depth, &levelless, 1), kInvalidArgument);

  // At 128 x 128 the depth level is still macro-tiled, but the stencil level no longer.
  EXPECT_EQ(statusOf(&depth, nullptr, 2), 0);
  EXPECT_EQ(statusOf(&depth, &stencil, 2), kInvalidArgument);

  // Width, height, tile mode, type, slices, first slice and last slice.
  const std::pair<int, int> wordsAndBits[] = {{2, 0}, {2, 14}, {3, 20}, {3, 30},
                                              {4, 0}, {5, 0},  {5, 13}};
  for (const auto& [word, bit] : wordsAndBits) {
    Texture other = stencil;
    // Makes the copy differ in one field only. A width of 512 is stored as 511, for example, and
    // flipping its low bit turns it into 511 texels.
    other.words[word] ^= 1u << bit;
    EXPECT_EQ(statusOf(&depth, &other), kInvalidArgument) << word << ":" << bit;
  }

  const Texture baseStencil = plane(kStencil8, 0, kBase);
  DepthRenderTarget target;
  PackedSizeAlign htile = 0;
  // The planes differ in their minimum GPU mode alone, and an htile is asked for as well. An
  // enhanced GPU refuses the pair, a base one takes it.
  EXPECT_EQ(target.initFromTextures(&depth, &baseStencil, 0, &htile),
            runsInEnhancedMode() ? kInvalidArgument : 0);
}

TEST(TextureFromDepthRenderTarget, ReadsEitherPlaneAndAReadableHtile) {
  Spec spec = kReadableHtile;
  spec.stencilFormat = StencilFormat::k8;
  DepthRenderTarget target = depthTarget(spec);
  target.setZReadAddress256(0x1000);
  target.setZReadAddressSwizzle(1);
  target.setStencilReadAddress256(0x2000);
  target.setStencilReadAddressSwizzle(2);
  target.words[9] = 0x3000;

  auto reader = poisoned<Texture>();
  EXPECT_EQ(reader.initFromDepthRenderTarget(&target, false), 0);
  // Word 0 is the read address plus swizzle 1 from bit 4, word 4 has the pitch less one, 2047,
  // from bit 13, and word 7 takes the htile address.
  EXPECT_EQ(reader.words, (TextureWords{0x1010, 0x200000, 0x710DC77F, 0x94400924, 0xFFE000, 0,
                                        0x1200000, 0x3000}));
  EXPECT_EQ(reader.getMetadataKind(), MetadataKind::kHtile);
  EXPECT_EQ(reader.getMetadataSizeAlign(), packed(196'608, 4096));

  EXPECT_EQ(reader.initFromStencilRenderTarget(&target, ChannelType::kUint, false), 0);
  EXPECT_EQ(reader.words, (TextureWords{0x2020, 0x10100000, 0x710DC77F, 0x94400924, 0xFFE000, 0,
                                        0x1200000, 0x3000}));
  EXPECT_EQ(reader.getMetadataSizeAlign(), packed(196'608, 4096));

  // Drops the readable mark before raising the sample count, since init() refuses the two
  // together. In word 3 the type then goes from 9 to 14, and the field at bit 16 takes the
  // exponent 2.
  target.words[10] = 8;
  DepthRenderTarget::Log2Samples::set(target.words, 2);
  EXPECT_EQ(reader.initFromDepthRenderTarget(&target, false), 0);
  EXPECT_EQ(reader.words[3], 0xE4420924u);
  EXPECT_EQ(reader.getMetadataSizeAlign(), 0u) << "this htile is not readable";

  target = depthTarget(kDepthAndStencil);
  EXPECT_EQ(reader.initFromDepthRenderTarget(&target, true), kInvalidSpec) << "two faces";
  EXPECT_EQ(reader.initFromDepthRenderTarget(nullptr, false), kInvalidSpec);
  EXPECT_EQ(reader.initFromStencilRenderTarget(nullptr, ChannelType::kUint, false), kInvalidSpec);
}

}  // namespace
}  // namespace qev::gpu::test
