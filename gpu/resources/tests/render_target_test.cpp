/*
 * Checks how colour render targets are encoded into sixteen register words, how large their
 * colour, cmask, fmask and DCC planes are, and how they convert to textures and back. Most tests
 * build a target from a spec or a texture, compare all of its words and then change single fields
 * to reach one rule at a time. Metadata depends on the GPU mode, so many expected values branch on
 * runsInEnhancedMode(). Fmask textures are tested last, made from a target or from plain numbers.
 */
#include "qev/gpu/render_target.h"

#include <bit>

#include "both_modes.h"
#include "surfaces.h"

namespace qev::gpu::test {
namespace {

using Spec = RenderTargetSpec;
using Words = std::array<uint32_t, 16>;
using TextureWords = std::array<uint32_t, 8>;

// Two slices of 8 samples and 4 fragments, asking for every kind of metadata.
constexpr Spec kMultisampled = {.width = 1920,
                                .height = 1080,
                                .numSlices = 2,
                                .format = kRgba8,
                                .tileMode = TileMode::kThin2d,
                                .minGpuMode = kEnhanced,
                                .log2Samples = 3,
                                .log2Fragments = 2,
                                .flags = 0x13};

RenderTarget targetOf(const Texture& source, uint32_t mipLevel) {
  // Starts from a poisoned target, so a word that the conversion does not write shows up when the
  // caller compares all of them.
  auto target = poisoned<RenderTarget>();
  EXPECT_EQ(target.initFromTexture(&source, mipLevel, 0, nullptr, nullptr), 0);
  return target;
}

Texture textureOf(const RenderTarget& target, bool cubemap = false) {
  auto result = poisoned<Texture>();
  EXPECT_EQ(result.initFromRenderTarget(&target, cubemap), 0);
  return result;
}

TEST(RenderTarget, SpecDefaultsFollowTheGpu) {
  Spec spec = kMultisampled;
  spec.init();
  using Fields = std::array<uint32_t, 10>;
  // The defaults alone do not make a valid target: the width is 0, and 0x700 is the format that
  // init() refuses as none.
  EXPECT_EQ(std::bit_cast<Fields>(spec),
            (Fields{0, 0, 0, 1, 0x700, 8, runsInEnhancedMode(), 0, 0, 0}));
}

TEST(RenderTarget, PlainTarget) {
  const RenderTarget target = colorTarget({.width = 1920,
                                           .height = 1080,
                                           .format = kBgra8,
                                           .tileMode = TileMode::kDisplay2d,
                                           .minGpuMode = kBase});
  // The pitch is stored in tiles less one, 1920 / 8 - 1 = 0xEF, and again from bit 20 for the
  // fmask. Word 2 counts the tiles of the padded slice: 1920 * 1088 / 64 - 1 = 0x7F7F. Word 5
  // repeats tile mode 10 from bit 5.
  EXPECT_EQ(target.words, (Words{0, 0x0EF000EF, 0x7F7F, 0, 0x8828, 0x14A, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 0x04380780}));
  EXPECT_EQ(target.getDataFormat(), kBgra8);
  EXPECT_EQ(target.getComponentSwap(), ComponentSwap::kAlternate);
  EXPECT_EQ(target.getColorSizeAlign(), packed(8'355'840, 32768));
  EXPECT_EQ(target.getCmaskSizeAlign() | target.getFmaskSizeAlign() | target.getDccSizeAlign(), 0u);
  EXPECT_EQ(target.getFmaskSliceSize(), 0u);
}

TEST(RenderTarget, TargetWithMetadata) {
  const bool hasDcc = runsInEnhancedMode();
  const RenderTarget target = colorTarget(kMultisampled);
  // Word 5 has the sample exponent 3 from bit 12 and the fragment exponent 2 from bit 15. Word 8
  // holds the cmask slice in units of 128 bytes less one, 24576 / 128 - 1 = 0xBF. DCC shows in bit
  // 28 of word 4 and in word 6.
  EXPECT_EQ(target.words,
            (Words{0, 0x0FF000FF, 0x8FFF, 0x2000, hasDcc ? 0x9000E028 : 0x8000E028, 0x131CE,
                   hasDcc ? 0x48u : 0x8u, 0, 0xBF, 0, 0x8FFF, 0, 0, 0, 0, 0x04380780}));
  // Colour is stored per fragment, not per sample: 2048 * 1152 * 4 bytes * 4 fragments =
  // 37,748,736 for a slice. DCC takes one byte for 256 of those, which is 147,456.
  EXPECT_EQ(target.getColorSizeAlign(), packed(2 * 37'748'736, 131072));
  EXPECT_EQ(target.getCmaskSizeAlign(), packed(2 * 24576, 4096));
  EXPECT_EQ(target.getFmaskSizeAlign(), packed(2 * 9'437'184, 65536));
  EXPECT_EQ(target.getDccSizeAlign(), hasDcc ? packed(2 * 147'456, 32768) : 0);
  EXPECT_EQ(target.getFmaskSliceSize(), 9'437'184u);
  // The slice size is worked out even on a base GPU, where the target has no DCC and its total
  // size is 0.
  EXPECT_EQ(target.getDccSliceSize(), 147'456u);

  uint64_t offset = 0;
  uint64_t size = 0;
  EXPECT_EQ(RenderTarget::getSliceOffsetSize(&offset, &size, &target, 1), 0);
  EXPECT_EQ(offset, 37'748'736u);
  EXPECT_EQ(size, 37'748'736u);
  EXPECT_EQ(RenderTarget::getSliceOffsetSize(nullptr, nullptr, &target, 2), kInvalidArgument);
  EXPECT_EQ(RenderTarget::getSliceOffsetSize(nullptr, nullptr, nullptr, 0), kInvalidArgument);
}

TEST(RenderTarget, DccBlocksFollowTheTexelSize) {
  struct Row {
    DataFormat format;
    uint32_t flags;
    uint32_t control;
  };
  // The fields at bits 2 and 5 grow with the texel: both are 0 for one byte, 1 for two bytes
  // (0x24) and 2 for the four bytes of the test above (0x48). Flag 0x4 sets bit 9 and brings the
  // field at bit 5 down to 0, which gives 0x204.
  for (const Row& row : {Row{kR8, 0x10, 0}, {kR16, 0x10, 0x24}, {kR16, 0x14, 0x204}}) {
    Spec spec = kMultisampled;
    spec.format = row.format;
    spec.flags = row.flags;
    EXPECT_EQ(colorTarget(spec).words[6], runsInEnhancedMode() ? row.control : 8);
  }
}

TEST(RenderTarget, RefusesBadSpecs) {
  // Every size stands at its limit, so one step more must fail. The linear tile mode does not pad
  // the width, which is how a width of 100 can leave part of a tile.
  const Spec sound = {.width = 16384,
                      .height = 16384,
                      .numSlices = 2048,
                      .format = {0xFAC90A},
                      .tileMode = TileMode::kLinearGeneral,
                      .log2Samples = 1};
  expectRefused<RenderTarget>(
      sound, {
                 {"no width", [](Spec& s) { s.width = 0; }},
                 {"too wide", [](Spec& s) { s.width = 16385; }},
                 {"no height", [](Spec& s) { s.height = 0; }},
                 {"too high", [](Spec& s) { s.height = 16385; }},
                 {"too long a pitch", [](Spec& s) { s.pitch = 16392; }},
                 {"a pitch of part of a tile", [](Spec& s) { s.width = 100; }},
                 {"no slices", [](Spec& s) { s.numSlices = 0; }},
                 {"too many slices", [](Spec& s) { s.numSlices = 2049; }},
                 {"more samples than their field holds", [](Spec& s) { s.log2Samples = 8; }},
                 {"more fragments than samples", [](Spec& s) { s.log2Fragments = 2; }},
                 {"no such tile mode", [](Spec& s) { s.tileMode = TileMode{32}; }},
                 {"no format", [](Spec& s) { s.format = {0x700}; }},
                 {"10_10_10_2 as sRGB", [](Spec& s) { s.format = {0xFAC908}; }},
                 {"blocks", [](Spec& s) { s.format = kBc1; }},
                 {"no number type", [](Spec& s) { s.format = {0xFAC20A}; }},
                 {"no component swap", [](Spec& s) { s.format = {0x3AC00A}; }},
             });
  // 16384 * 16384 * 2048 texels of 4 bytes. The two samples do not double it because there is one
  // fragment. The size is a multiple of 2^32 and so reads as 0, with the alignment left to show
  // success.
  EXPECT_EQ(colorTarget(sound).getColorSizeAlign(), packed(0, 4)) << "2 TiB";
}

TEST(RenderTarget, TakesAsManySamplesAsTheirFieldHolds) {
  for (const uint32_t log2Samples : {5u, 7u}) {
    const RenderTarget target =
        colorTarget({.width = 64, .height = 64, .format = kRgba8, .log2Samples = log2Samples});
    // The exponent has three bits, so 7 is the largest that fits.
    EXPECT_EQ(target.words[5] >> 12 & 7, log2Samples);
  }

  // No fmask has a layout for 128 samples, so the target must not claim one.
  Spec spec = kMultisampled;
  spec.log2Samples = 7;
  spec.log2Fragments = 3;
  const RenderTarget target = colorTarget(spec);
  EXPECT_EQ(target.words[4] & (1u << 14), 0u);
  EXPECT_EQ(target.getFmaskSizeAlign(), 0u);
}

TEST(RenderTarget, EnhancedGpuHasNoMetadataWithBaseTiling) {
  Spec spec = kMultisampled;
  spec.minGpuMode = kBase;
  RenderTarget target;
  // Tries each kind of metadata by itself, so that one refusal cannot hide that another is let
  // through.
  for (const uint32_t flag : {0x1, 0x2, 0x10}) {
    spec.flags = flag;
    EXPECT_EQ(target.init(&spec), runsInEnhancedMode() ? kInvalidSpec : 0);
  }
  spec.flags = 0;
  target = colorTarget(spec);
  EXPECT_EQ(target.setupCmask(2), runsInEnhancedMode() ? 0 : packed(2 * 20480, 2048));
  // Sets the bit by hand, so that setupFmask() meets the same bit in both GPU modes whatever
  // setupCmask() did before.
  target.words[4] |= 1 << 13;
  EXPECT_EQ(target.setupFmask(), runsInEnhancedMode() ? 0 : packed(2 * 8'355'840, 32768));
}

TEST(RenderTarget, FastClearPadsToTilesAndSurvivesWithoutACmask) {
  const RenderTarget target = colorTarget({.width = 100,
                                           .height = 60,
                                           .format = kRgba8,
                                           .tileMode = TileMode::kLinearGeneral,
                                           .flags = 0x1});
  // Without flag 0x1 this width is refused in this tile mode. With it, 100 x 60 is padded to 104 x
  // 64, while word 15 keeps the size that was asked for.
  EXPECT_EQ(target.getPitch(), 104u);
  EXPECT_EQ(target.words[2], 104u * 64 / 64 - 1);
  EXPECT_EQ(target.words[15], 100u | 60 << 16);
  EXPECT_EQ(target.getCmaskSizeAlign(), 0u) << "this tile mode has no pipes";
}

TEST(RenderTarget, MetadataThatCannotExistChangesNothing) {
  const auto expectUnchanged = [](DataFormat format, TileMode tileMode, uint32_t numSlices) {
    const RenderTarget before = colorTarget(
        {.width = 64, .height = 64, .format = format, .tileMode = tileMode, .log2Samples = 1});
    // Compares against a copy, since a setup function that gives up halfway could leave some bits
    // behind even though it returns 0.
    RenderTarget target = before;
    EXPECT_EQ(target.setupCmask(numSlices), 0u);
    EXPECT_EQ(target.setupFmask(), 0u);
    EXPECT_EQ(target.words, before.words);
  };
  expectUnchanged(kRgba32Float, TileMode::kThin2d, 1);
  expectUnchanged(kRgba8, TileMode::kThick2d, 1);
  expectUnchanged(kRgba8, TileMode::kThin2d, 0);
}

TEST(RenderTarget, FmaskIsAlwaysThin) {
  Spec spec = kMultisampled;
  spec.tileMode = TileMode::kDisplay2d;
  // The fmask's tile mode is the five bits from bit 5. For the display mode, 10, it becomes the
  // thin mode 14, while thin mode 15 is kept.
  EXPECT_EQ(colorTarget(spec).words[5] & 0x3FF, 10u | 14 << 5);
  spec.tileMode = TileMode::kThin3d;
  EXPECT_EQ(colorTarget(spec).words[5] & 0x3FF, 15u | 15 << 5);
}

TEST(RenderTarget, FormatSetsTheBlendAndRoundBits) {
  // These bits must survive setDataFormat(). It owns the others, 0x00059F7C, and has to clear them
  // first, because the poisoned word has them set.
  constexpr uint32_t kOtherBits = 0xFFFA6083;
  const std::pair<uint32_t, uint32_t> formatsAndInfo[] = {
      {0xFAC90A, 0x08628}, {0xFAC50A, 0x50528}, {0xF2E70C, 0x40F30},
      {0x3AC70D, 0x40700}, {0xFAC20A, 0x08000},
  };
  for (const auto& [format, info] : formatsAndInfo) {
    auto target = poisoned<RenderTarget>();
    target.setDataFormat({format});
    EXPECT_EQ(target.words[4], kOtherBits | info) << std::hex << format;
  }
}

TEST(RenderTarget, AddressesAndSwizzlesKeepEachOther) {
  // The colour plane has 4 banks, and its 8-bit fmask 16.
  Spec spec = kMultisampled;
  spec.format = kRgba16Float;
  spec.tileMode = TileMode::kThinPrt;
  spec.log2Samples = 2;
  RenderTarget target = colorTarget(spec);
  // 0xFF is cut to the four banks of the colour plane, so 3 lands at bit 4. The address set
  // afterwards must leave it there: 0x1000 + 0x30.
  target.setBaseAddressSwizzle(0xFF);
  target.setBaseAddress256(0x1000);
  EXPECT_EQ(target.words[0], 0x1030u);
  EXPECT_EQ(target.getBaseAddress256(), 0x1000u);
  EXPECT_EQ(target.getBaseAddressSwizzle(), 3);

  target.setFmaskAddressSwizzle(0xFF);
  EXPECT_EQ(target.getFmaskAddressSwizzle(), 15);
  target.setFmaskAddress256(0x2000);
  EXPECT_EQ(target.words[9], 0x2030u);
  EXPECT_EQ(target.getFmaskAddress256(), 0x2000u);

  RenderTarget::Log2Samples::set(target.words, 0);
  target.setFmaskAddress256(0x2001);
  target.setFmaskAddressSwizzle(1);
  EXPECT_EQ(target.words[9], 0x2001u) << "without samples the word is all address";
}

TEST(RenderTarget, AsksForTextureCompatibilityUnlessDccForbidsIt) {
  RenderTarget target = colorTarget(kMultisampled);
  // Writes the DCC bit and its control word directly, so that combinations can be tested that
  // init() need not produce.
  const auto flagsWith = [&](bool dcc, uint32_t control) {
    RenderTarget::DccEnable::set(target.words, dcc);
    target.words[6] = control;
    TilingParameters parameters;
    EXPECT_EQ(computeRenderTargetTilingParameters(&parameters, &target, 1), 0);
    return parameters.flags;
  };
  EXPECT_EQ(flagsWith(false, 0), 0x2000u);
  // With DCC on, a texture can read the target if bit 9 of the control word is set and the field
  // at bit 5 is 0. 0x220 fails the second condition and 0 the first.
  EXPECT_EQ(flagsWith(true, 0x200), 0x2000u);
  EXPECT_EQ(flagsWith(true, 0x220), 0u);
  EXPECT_EQ(flagsWith(true, 0), 0u);
  EXPECT_EQ(computeRenderTargetTilingParameters(nullptr, &target, 0), kInvalidArgument);
}

TEST(RenderTargetFromTexture, HasTheAddressAndTileModeOfItsLevel) {
  Texture source = texture({.width = 256,
                            .height = 100,
                            .numMips = 4,
                            .numSlices = 2,
                            .format = kRgba8,
                            .tileMode = TileMode::kThin2d,
                            .minGpuMode = kEnhanced});
  source.setBaseAddress256(0x10000);
  source.setBaseAddressSwizzle(3);
  // The 100 rows are padded to 128, so word 2 holds 256 * 128 / 64 - 1 = 511. Swizzle 3 adds 0x30
  // to the address.
  EXPECT_EQ(targetOf(source, 0).words, (Words{0x10030, 31, 511, 0x2000, 0x80008028, 0x1CE, 8, 0, 0,
                                              0, 0, 0, 0, 0, 0, 256 | 100 << 16}));
  // Behind two slices each of 128, 32 and 8 KiB; micro-tiled, so without the swizzle.
  EXPECT_EQ(targetOf(source, 3).words, (Words{0x10540, 3, 7, 0x2000, 0x80008028, 0x1AD, 8, 0, 0, 0,
                                              0, 0, 0, 0, 0, 32 | 12 << 16}));
}

TEST(RenderTargetFromTexture, CmaskWordIsOneSliceOfThePlane) {
  // At mip 1 each slice is 32 x 32; its cmask is one 512 x 512 macro tile of 16 pipes, 2 KiB,
  // raised to 4 KiB by the alignment. The plane runs from slice 0 to the view's last slice. A
  // volume's view is the depth of its level, so its row's first and last slice are not used.
  struct Case {
    const char* what;
    TextureSpec spec;
    uint32_t firstSlice;
    uint32_t lastSlice;
    uint32_t planeSlices;
  };
  const Case cases[] = {
      {"volume of 12, 6 at mip 1", {.type = TextureType::k3d, .depth = 12}, 0, 0, 6},
      {"one cube", {.type = TextureType::kCube}, 0, 5, 6},
      {"array of 6", {.numSlices = 6}, 0, 5, 6},
      {"array of 12", {.numSlices = 12}, 0, 11, 12},
      {"array of 12 seen as 0..5", {.numSlices = 12}, 0, 5, 6},
      {"array of 12 seen as 6..11", {.numSlices = 12}, 6, 11, 12},
      {"first of two cubes", {.type = TextureType::kCube, .numSlices = 2}, 0, 5, 6},
  };
  constexpr uint32_t kSliceBytes = 4096;
  // Takes a copy of the row, because the shared sizes are filled into its spec below.
  for (auto [what, spec, firstSlice, lastSlice, planeSlices] : cases) {
    spec.width = spec.height = 64;
    spec.numMips = 2;
    spec.format = kRgba8;
    spec.minGpuMode = kEnhanced;
    Texture source = texture(spec);
    if (spec.type != TextureType::k3d) {
      // Narrows the view after the texture is built, so the texture still owns all of its slices.
      // The view 6..11 is therefore measured as 12 slices and not as 6.
      Texture::BaseArray::set(source.words, firstSlice);
      Texture::LastArray::set(source.words, lastSlice);
    }
    RenderTarget target;
    // Both start as 1, so a size that is never written cannot pass for a zero.
    PackedSizeAlign cmask = 1;
    PackedSizeAlign fmask = 1;
    EXPECT_EQ(target.initFromTexture(&source, 1, 0, &cmask, &fmask), 0);
    EXPECT_EQ(cmask, packed(planeSlices * kSliceBytes, 4096)) << what;
    // 4096 / 128 - 1 = 31 for each row: unlike the size above, this word must not grow with the
    // number of slices.
    EXPECT_EQ(target.words[8], kSliceBytes / 128 - 1) << what;
    EXPECT_EQ(fmask, 0u);
  }
}

TEST(RenderTargetFromTexture, MultisampledTextureGetsAnFmask) {
  // The texture records four fragments but not the eight samples, so the caller has to pass the
  // sample exponent again. With 3, word 5 matches the original target; 1 is below the fragment
  // exponent 2 and is refused.
  const Texture source = textureOf(colorTarget(kMultisampled));
  RenderTarget target;
  PackedSizeAlign cmask = 0;
  PackedSizeAlign fmask = 0;
  EXPECT_EQ(target.initFromTexture(&source, 0, 3, &cmask, &fmask), 0);
  EXPECT_EQ(fmask, packed(2 * 9'437'184, 65536));
  EXPECT_EQ(target.words[5], 0x131CEu);
  EXPECT_EQ(target.initFromTexture(&source, 0, 1, nullptr, nullptr), kInvalidArgument);
}

TEST(RenderTargetFromTexture, Refusals) {
  RenderTarget target;
  const auto statusFor = [&](const Texture& source, uint32_t level, PackedSizeAlign* cmask) {
    return target.initFromTexture(&source, level, 0, cmask, nullptr);
  };
  Texture plain = texture({.width = 64, .height = 64, .format = kRgba8});
  EXPECT_EQ(target.initFromTexture(nullptr, 0, 0, nullptr, nullptr), kInvalidArgument);
  EXPECT_EQ(statusFor(plain, 1, nullptr), kInvalidArgument);
  EXPECT_EQ(statusFor(texture({.width = 64, .height = 64, .format = kBc1}), 0, nullptr),
            kInvalidArgument);
  const Texture oddHeight =
      texture({.width = 64, .height = 60, .format = kRgba8, .tileMode = TileMode::kLinearAligned});
  // Linear tiling does not pad the 60 rows, and 60 is not a multiple of the 8 rows of a tile.
  EXPECT_EQ(statusFor(oddHeight, 0, nullptr), kInvalidArgument);

  const int32_t withMetadata = runsInEnhancedMode() ? kInvalidArgument : 0;
  PackedSizeAlign cmask = 0;
  EXPECT_EQ(statusFor(plain, 0, &cmask), withMetadata);
  // A metadata address in the texture counts as metadata too, so an enhanced GPU refuses it even
  // if the caller asks for no cmask.
  plain.words[7] = 0x100;
  EXPECT_EQ(statusFor(plain, 0, nullptr), withMetadata);
}

TEST(TextureFromRenderTarget, ReadsTheTargetAndItsReadableDcc) {
  RenderTarget target = colorTarget(kMultisampled);
  target.setBaseAddress256(0x4000);
  target.setBaseAddressSwizzle(5);
  // Turns DCC on by hand, since a base GPU's target does not have it. In 0x288 bit 9 is set and
  // the field at bit 5 is 0, which makes the keys readable.
  target.words[4] |= 1 << 28;
  target.words[6] = 0x288;
  TextureWords expected = {0x4050,   0xA00000, 0x710DC77F, 0xF4E20FAC,
                           0xFFE001, 0x2000,   0x1000000,  0};
  EXPECT_EQ(textureOf(target).words, expected) << "the keys have no address yet";
  EXPECT_EQ(textureOf(target).getMetadataKind(), MetadataKind::kNone);

  // The address of the keys decides: once it is not zero, the reader gets it in word 7 along with
  // the metadata bits in word 6.
  target.words[13] = 0x9000;
  expected[6] = 0x1E00000;
  expected[7] = 0x9000;
  Texture reader = textureOf(target);
  EXPECT_EQ(reader.words, expected);
  EXPECT_EQ(reader.getMetadataKind(), MetadataKind::kDcc);

  const PackedSizeAlign keys = runsInEnhancedMode() ? packed(2 * 147'456, 32768) : 0;
  EXPECT_EQ(reader.getMetadataSizeAlign(), keys);
  RenderTarget back;
  // Goes back with two as the exponent, the number of fragments the texture knows. An enhanced GPU
  // keeps the keys' address and sets up a control word of its own, 0x208 instead of 0x288; a base
  // GPU drops both.
  EXPECT_EQ(back.initFromTexture(&reader, 0, 2, nullptr, nullptr), 0);
  EXPECT_EQ(back.words[6], runsInEnhancedMode() ? 0x208u : 8u);
  EXPECT_EQ(back.words[13], runsInEnhancedMode() ? 0x9000u : 0u);
  reader.setDataFormat({0x3AC722});
  EXPECT_EQ(reader.getMetadataSizeAlign(), keys) << "5_9_9_9 is measured as 16_16";

  // Bit 9 is still set, but the field at bit 5 is now 2, so the address of the keys must not be
  // handed on.
  target.words[6] = 0x248;
  EXPECT_EQ(textureOf(target).words[7], 0u) << "blocks of 256 bytes are not readable";
}

TEST(TextureFromRenderTarget, TypeFollowsTheView) {
  struct Row {
    uint32_t height, numSlices;
    bool cubemap;
    uint32_t type, depthField;
  };
  // A height of 1 makes a one-dimensional type. For a cube the depth field counts cubes less one,
  // so 12 slices give 1; for an array it counts slices less one. A cubemap asked for with a single
  // slice becomes a plain 2D texture.
  const Row rows[] = {{1, 1, false, 8, 0},   {1, 2, false, 12, 1}, {64, 1, true, 9, 0},
                      {64, 6, false, 13, 5}, {64, 6, true, 11, 0}, {64, 12, true, 11, 1}};
  for (const Row& row : rows) {
    const Texture reader = textureOf(
        colorTarget({.width = 64, .height = row.height, .numSlices = row.numSlices, .format = kR8}),
        row.cubemap);
    EXPECT_EQ(reader.words[3] >> 28, row.type);
    EXPECT_EQ(reader.words[4] & 0x1FFF, row.depthField);
  }
  Texture reader;
  // Neither count is a whole number of cubes, and unlike a single slice they are refused.
  for (const uint32_t numSlices : {2, 5}) {
    const RenderTarget target =
        colorTarget({.width = 64, .height = 64, .numSlices = numSlices, .format = kR8});
    EXPECT_EQ(reader.initFromRenderTarget(&target, true), kInvalidSpec);
  }
  EXPECT_EQ(reader.initFromRenderTarget(nullptr, false), kInvalidSpec);
}

TEST(FmaskTexture, FromATarget) {
  RenderTarget target = colorTarget(kMultisampled);
  target.setFmaskAddress256(0x4000);
  target.words[7] = 0x7000;
  auto reader = poisoned<Texture>();
  EXPECT_EQ(reader.initFromFmask(&target), 0);
  // Word 2 has the width 1920 but the padded height: 1151 from bit 14 instead of 1079. Type 13 and
  // the last slice in word 5 cover both slices of the target.
  EXPECT_EQ(reader.words,
            (TextureWords{0, 0x13500000, 0x711FC77F, 0xD4E00224, 0xFFE001, 0x2000, 0x1000000, 0}));
  EXPECT_EQ(reader.getSizeAlignPacked(), target.getFmaskSizeAlign());

  // Bit 27 of word 4 lets the reader use the cmask, whose address is word 7 of the target. Bit 26,
  // set further down, takes it away again even though bit 27 stays.
  target.words[4] |= 1 << 27;
  EXPECT_EQ(reader.initFromFmask(&target), 0);
  EXPECT_EQ(reader.words[7], 0x7000u);
  EXPECT_EQ(reader.getMetadataKind(), MetadataKind::kCmask);
  target.words[4] |= 1 << 26;
  EXPECT_EQ(reader.initFromFmask(&target), 0);
  EXPECT_EQ(reader.words[7], 0u);

  RenderTarget::FmaskTileModeIndex::set(target.words, TileMode::kThin1d);
  EXPECT_EQ(reader.initFromFmask(&target), 0);
  EXPECT_FALSE(reader.getUseAltTileMode()) << "only macro tiles have alternate fields";
  RenderTarget::FmaskTileModeIndex::set(target.words, TileMode::kDisplay2d);
  EXPECT_EQ(reader.initFromFmask(&target), kInvalidSpec);
  EXPECT_EQ(reader.initFromFmask(nullptr), kInvalidArgument);
}

TEST(FmaskTexture, HoldsTheSlicesOfTheView) {
  RenderTarget target = colorTarget(kMultisampled);
  // The view now runs from slice 1 to slice 1. The reader becomes a plain 2D texture of one slice,
  // its own slice fields start at 0, and its size is halved.
  RenderTarget::FirstSlice::set(target.words, 1);
  auto reader = poisoned<Texture>();
  EXPECT_EQ(reader.initFromFmask(&target), 0);
  EXPECT_EQ(reader.words,
            (TextureWords{0, 0x13500000, 0x711FC77F, 0x94E00224, 0xFFE000, 0, 0x1000000, 0}));
  EXPECT_EQ(reader.getSizeAlignPacked(), packed(9'437'184, 65536));
}

TEST(FmaskTexture, FromNumbers) {
  auto reader = poisoned<Texture>();
  // Returns the packed size instead of a status, with 0 for failure. 100 x 60 is padded to 256 x
  // 128, and at one byte for each pixel with four samples that is 32,768. Word 2 keeps the width
  // 100 but has the padded 128 rows.
  EXPECT_EQ(reader.initAsFmask(100, 60, 1, 0, TileMode::kThin2d, 2, 2), packed(32768, 32768));
  EXPECT_EQ(reader.words, (TextureWords{0, 0x13100000, 0x701FC063, 0x94E00224, 0x1FE000, 0, 0, 0}));
  EXPECT_EQ(reader.initAsFmask(100, 60, 1, 0, TileMode::kThin2d, 0, 0), 0u);
  // The sample exponent comes before the fragment exponent, so this asks for two samples and four
  // fragments.
  EXPECT_EQ(reader.initAsFmask(100, 60, 1, 0, TileMode::kThin2d, 1, 2), 0u);
  // An explicit pitch is not rounded up: 104 is refused, although 0 for the same width gave 256.
  EXPECT_EQ(reader.initAsFmask(100, 60, 1, 104, TileMode::kThin2d, 2, 2), 0u);
  EXPECT_EQ(reader.initAsFmask(100, 16385, 1, 0, TileMode::kThin2d, 2, 2), 0u);
  EXPECT_EQ(reader.initAsFmask(100, 60, 0, 0, TileMode::kThin2d, 2, 2), 0u);
}

}  // namespace
}  // namespace qev::gpu::test
