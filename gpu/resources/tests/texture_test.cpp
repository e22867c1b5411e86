#include "qev/gpu/texture.h"

#include <bit>

#include "surfaces.h"

namespace qev::gpu::test {
namespace {

using enum TextureType;
using Words = std::array<uint32_t, 8>;

TEST(Texture, SpecDefaults) {
  TextureSpec spec = {.type = k3d, .width = 1, .reserved = 1};
  spec.init();
  using Fields = std::array<uint32_t, 12>;
  EXPECT_EQ(std::bit_cast<Fields>(spec), (Fields{13, 0, 0, 1, 0, 1, 1, 0x700, 13, 0, 0, 0}));
}

TEST(Texture, WordsOfEachFamily) {
  EXPECT_EQ(
      texture({.width = 256, .height = 128, .format = kRgba8, .tileMode = TileMode::kThin2d}).words,
      (Words{0, 0xA00000, 0x701FC0FF, 0x94E00FAC, 0x1FE000, 0, 0, 0}));
  EXPECT_EQ(texture({.type = k1d,
                     .width = 100,
                     .height = 1,
                     .numSlices = 4,
                     .format = kRgba8,
                     .tileMode = TileMode::kLinearAligned})
                .words,
            (Words{0, 0xA00000, 0x70000063, 0xC4800FAC, 0xFE003, 0x6000, 0, 0}));
  EXPECT_EQ(texture({.type = kCube,
                     .width = 64,
                     .height = 64,
                     .numMips = 7,
                     .numSlices = 2,
                     .format = kRgba16Float,
                     .minGpuMode = kEnhanced})
                .words,
            (Words{0, 0x1CC00000, 0x700FC03F, 0xB6D60FAC, 0x7E001, 0x16000, 0x1000000, 0}));
}

TEST(Texture, ShortcutsBuildAndMeasure) {
  auto built = poisoned<Texture>();
  EXPECT_EQ(built.initAs3d(64, 64, 16, 1, kRgba8, TileMode::kExtraThick2d), packed(262'144, 65536));
  EXPECT_EQ(built.words, (Words{0, 0xA00000, 0x700FC03F, 0xA5400FAC, 0x7E00F, 0, 0, 0}));

  EXPECT_EQ(built.initAs2dArray(100, 50, 3, 1, kRgba8, TileMode::kThin2d, 2, false),
            packed(3 * 128 * 64 * 16, 65536));
  EXPECT_EQ(built.words, (Words{0, 0xA00000, 0x700C4063, 0xF4E20FAC, 0xFE002, 0x4000, 0, 0}));

  EXPECT_EQ(built.initAs2dArrayWithPitch(8, 8, 1, 64, 1, kBc1, TileMode::kThin1d, 0, true),
            packed(6 * 1024, 256));
  EXPECT_EQ(built.getType(), kCube);
  EXPECT_EQ(built.getPitch(), 64u) << "in texels, not in blocks";

  // The descriptor still holds the cube, which must not be measured in place of these.
  EXPECT_EQ(built.initAs2dArray(8, 8, 1, 0, kRgba8, TileMode::kThin1d, 0, false), 0u);
  EXPECT_EQ(built.initAs3d(8, 8, 8, 5, kRgba8, TileMode::kThin1d), 0u);
}

TEST(Texture, SliceCountPicksTheArrayVariant) {
  const auto typeOf = [](TextureType family, uint32_t numSlices, uint32_t log2Fragments) {
    return texture({.type = family,
                    .width = 8,
                    .height = 1,
                    .numSlices = numSlices,
                    .format = kRgba8,
                    .tileMode = TileMode::kThin2d,
                    .log2Fragments = log2Fragments})
        .getType();
  };
  EXPECT_EQ(typeOf(k1dArray, 1, 0), k1d);
  EXPECT_EQ(typeOf(k2d, 8192, 0), k2dArray);
  EXPECT_EQ(typeOf(k2dMsaa, 2, 1), k2dMsaaArray);
  EXPECT_EQ(typeOf(k2dMsaaArray, 1, 1), k2dMsaa);
}

TEST(Texture, RefusesBadSpecs) {
  using Spec = TextureSpec;
  const Spec flat = {.width = 1024, .height = 1024, .numMips = 11, .format = {0x3AC706}};
  expectRefused<Texture>(
      flat, {
                {"no levels", [](Spec& s) { s.numMips = 0; }},
                {"too many levels", [](Spec& s) { s.numMips = 12; }},
                {"10_11_11 as unorm", [](Spec& s) { s.format = {0x3AC006}; }},
                {"96 bits", [](Spec& s) { s.format = {0x3AC70D}; }},
                {"no such type", [](Spec& s) { s.type = TextureType{7}; }},
                {"no such tile mode", [](Spec& s) { s.tileMode = TileMode{45}; }},
                {"a later level has no layout", [](Spec& s) { s.tileMode = TileMode::kRotated2d; }},
                {"no width", [](Spec& s) { s.width = 0; }},
                {"no height", [](Spec& s) { s.height = 0; }},
                {"no slices", [](Spec& s) { s.numSlices = 0; }},
                {"too wide", [](Spec& s) { s.width = 16385; }},
                {"too high", [](Spec& s) { s.height = 16385; }},
                {"too long a pitch", [](Spec& s) { s.pitch = 32768; }},
                {"too many slices", [](Spec& s) { s.numSlices = 8193; }},
                {"a high 1D texture", [](Spec& s) { s.type = k1d; }},
                {"a deep 2D texture", [](Spec& s) { s.depth = 2; }},
            });
  const Spec cube = {.type = kCube, .width = 64, .height = 64, .numSlices = 1365, .format = kR8};
  expectRefused<Texture>(cube,
                         {
                             {"not square", [](Spec& s) { s.height = 32; }},
                             {"too many faces", [](Spec& s) { s.numSlices = 1366; }},
                             {"so many that they wrap", [](Spec& s) { s.numSlices = 0x80000001; }},
                         });
  const Spec volume = {.type = k3d, .width = 8, .height = 8, .depth = 8192, .format = kR8};
  expectRefused<Texture>(volume, {
                                     {"no depth", [](Spec& s) { s.depth = 0; }},
                                     {"too deep", [](Spec& s) { s.depth = 8193; }},
                                     {"an array of volumes", [](Spec& s) { s.numSlices = 2; }},
                                 });
  const Spec multisampled = {.type = k2dMsaa,
                             .width = 8,
                             .height = 8,
                             .format = kR8,
                             .tileMode = TileMode::kThin2d,
                             .log2Fragments = 2};
  expectRefused<Texture>(multisampled,
                         {
                             {"levels", [](Spec& s) { s.numMips = 2; }},
                             {"one fragment", [](Spec& s) { s.log2Fragments = 0; }},
                             {"a shift that would wrap", [](Spec& s) { s.log2Fragments = 33; }},
                             {"a plain type", [](Spec& s) { s.type = k2d; }},
                         });
}

TEST(Texture, SettersTouchOnlyTheirFields) {
  auto subject = poisoned<Texture>();
  subject.setMipLevelRange(1, 2);
  subject.setLog2Fragments(0);
  subject.setLog2Fragments(-2);
  EXPECT_EQ(subject.words[3], ~0u) << "a multisampled texture has no levels";
  subject.setLog2Fragments(0x12);
  EXPECT_EQ(subject.words[3], 0xFFF2FFFFu);

  subject.words[3] = 0x9FFFFFFF;
  subject.setMipLevelRange(0x11, 0x13);
  subject.setDataFormat(kBgra8);
  subject.setResourceMemoryType(0x06);
  EXPECT_EQ(subject.words, (Words{~0u, 0x40AFFFBF, ~0u, 0x9BF31F2E, ~0u, ~0u, ~0u, ~0u}));
  EXPECT_EQ(subject.getDataFormat(), kBgra8);
  EXPECT_EQ(subject.getResourceMemoryType(), 0x66u);
  subject.setResourceMemoryTypeFields(0x1D, false);
  EXPECT_EQ(subject.getResourceMemoryType(), 0x11u);
  subject.setResourceMemoryTypeFields(0x10, true);
  EXPECT_EQ(subject.getResourceMemoryType(), 0x1Cu);
}

TEST(Texture, AddressAndSwizzleKeepEachOther) {
  struct Row {
    const char* what;
    TileMode tileMode;
    DataFormat format;
    GpuMode gpuMode;
    uint32_t mask;
  };
  const Row rows[] = {
      {"micro-tiled", TileMode::kThin1d, kRgba8, kEnhanced, 0},
      {"rotated", TileMode::kRotated2d, kRgba8, kEnhanced, 0},
      {"no format", TileMode::kThin2d, {0}, kEnhanced, 0},
      {"no valid macro tile", TileMode::kThin2d, {0x3AC70D}, kEnhanced, 0},
      {"16 banks", TileMode::kThin2d, kRgba8, kBase, 0x78},
      {"8 banks for large blocks", TileMode::kThin2d, kBc7, kBase, 0x38},
      {"8 alternate banks", TileMode::kThin2d, kRgba8, kEnhanced, 0x70},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Texture subject = texture({.width = 8,
                               .height = 8,
                               .format = kRgba8,
                               .tileMode = row.tileMode,
                               .minGpuMode = row.gpuMode});
    subject.setDataFormat(row.format);
    subject.words[0] = ~0u;
    subject.words[1] |= 0x3F;
    subject.setBaseAddress256(0x12345600);
    EXPECT_EQ(subject.words[0], 0x12345600 | row.mask);
    EXPECT_EQ(subject.words[1] & 0x3F, 0u);
    EXPECT_EQ(subject.getBaseAddress256(), 0x12345600u);

    const bool settable = row.mask == 0x70;
    subject.setBaseAddressSwizzle(0xFA);
    EXPECT_EQ(subject.words[0], 0x12345600 | (settable ? 0x20 : row.mask));
    EXPECT_EQ(subject.getBaseAddressSwizzle(), settable ? 2 : 0);
  }
}

}  // namespace
}  // namespace qev::gpu::test
