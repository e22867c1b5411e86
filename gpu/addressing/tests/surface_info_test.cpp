/*
 * Checks how a tiling request becomes a surface layout: the tile mode finally used, the padded
 * dimensions, the size and the alignments. Requests are built by chaining small modifiers, each of
 * which returns a changed copy. Tables pin known layouts and refusals, and a sweep over all 32
 * tile modes then tests rules that hold for each accepted layout. The last test covers the shorter
 * queries that return only a size and an alignment, tiled or linear.
 */
#include "qev/gpu/surface_info.h"

#include <tuple>

#include "surfaces.h"

namespace qev::gpu::test {
namespace {

using Request = TilingParameters;

// Builds a request in one expression.
struct Surface : Request {
  // The mode is a plain number so that rows can also name values that are no tile mode, such as
  // 32.
  Surface(uint32_t mode, uint32_t texelsAcross, uint32_t texelsDown, uint32_t bits)
      : Request{.tileMode = TileMode{mode},
                .width = texelsAcross,
                .height = texelsDown,
                .bitsPerElement = bits} {}

  // `type_identity_t` keeps the second parameter out of deduction, so `Value` comes from the field
  // alone and a literal such as 6 converts to the field's type. The receiver stays unchanged,
  // which lets tests derive several requests from one.
  template <typename Value>
  Surface with(Value Request::*field, std::type_identity_t<Value> value) const {
    Surface changed = *this;
    changed.*field = value;
    return changed;
  }
  // Adds to the flags already set, so `volume(9).flag(kSurfaceCube)` carries both.
  Surface flag(SurfaceFlags added) const {
    // NOLINTNEXTLINE(clang-analyzer-core.UndefinedBinaryOperatorResult): `flags` has a default.
    return with(&Request::flags, flags | added);
  }
  Surface enhanced() const { return with(&Request::gpuMode, kEnhanced); }
  Surface fragments(uint32_t count) const { return with(&Request::numFragments, count); }
  Surface pitch(uint32_t texels) const { return with(&Request::basePitch, texels); }
  // The width and height of the request are those of the level itself, while the pitch is that of
  // level 0: a 128 texel wide level 1 goes with a base pitch of 256.
  Surface level(uint32_t mip, uint32_t basePitchTexels) const {
    return with(&Request::mipLevel, mip).pitch(basePitchTexels);
  }
  // Sets depth and flag together, because a depth above 1 without the volume flag is refused.
  Surface volume(uint32_t slices) const {
    return with(&Request::depth, slices).flag(kSurfaceVolume);
  }
  // Afterwards the width and height still count texels and `bitsPerElement` is the cost of one
  // texel: 100 by 100 at 4 bits is 25 by 25 blocks of 8 bytes.
  Surface packed() const { return with(&Request::isBlockCompressed, 1); }
};

// Tile mode; pitch, height, depth; size; base, pitch, height and depth alignment.
using Layout = std::array<uint64_t, 9>;

// Gathers the fields in one array, so that a single comparison covers them and a failure prints
// them all.
Layout layoutOf(const SurfaceInfo& info) {
  return {static_cast<uint64_t>(info.tileMode),
          info.pitch,
          info.height,
          info.depth,
          info.surfaceSize,
          info.baseAlign,
          info.pitchAlign,
          info.heightAlign,
          info.depthAlign};
}

TEST(SurfaceInfo, KnownLayouts) {
  const std::pair<Surface, Layout> rows[] = {
      // Macro-tiled
      {Surface(10, 1920, 1080, 32), {10, 1920, 1088, 1, 8'355'840, 32768, 128, 64, 1}},
      {Surface(10, 1920, 1080, 32).enhanced(), {10, 1920, 1152, 1, 8'847'360, 65536, 128, 128, 1}},
      {Surface(14, 1000, 100, 32).pitch(1024), {14, 1024, 128, 1, 524'288, 32768, 128, 64, 1}},
      {Surface(0, 1920, 1080, 64).flag(kSurfaceDepth),
       {0, 2048, 1152, 1, 18'874'368, 32768, 256, 128, 1}},
      {Surface(14, 100, 100, 4).packed(), {14, 512, 256, 1, 65536, 65536, 512, 256, 1}},
      // Fragments: only the enhanced mode aligns their splits, and only when there are several.
      {Surface(14, 1920, 1080, 32).fragments(4),
       {14, 1920, 1088, 1, 33'423'360, 65536, 128, 64, 1}},
      {Surface(14, 1920, 1080, 32).fragments(4).enhanced(),
       {14, 2048, 1152, 1, 37'748'736, 131072, 128, 128, 1}},
      {Surface(14, 1920, 1080, 32).fragments(2).enhanced(),
       {14, 1920, 1152, 1, 17'694'720, 131072, 128, 128, 1}},
      {Surface(14, 100, 512, 32).fragments(4).enhanced(),
       {14, 256, 512, 1, 2'097'152, 131072, 128, 128, 1}},
      // Partially resident; a thick macro tile is widened as if it were thin.
      {Surface(16, 64, 64, 32), {16, 128, 128, 1, 65536, 65536, 128, 128, 1}},
      {Surface(22, 64, 64, 32).volume(4), {22, 256, 64, 4, 262'144, 262144, 256, 64, 4}},
      // Thick modes
      {Surface(25, 64, 64, 16).volume(16), {25, 64, 64, 16, 131'072, 65536, 64, 64, 8}},
      {Surface(25, 64, 64, 32).volume(16), {20, 64, 64, 16, 262'144, 65536, 64, 64, 4}},
      {Surface(19, 32, 32, 4).packed().volume(3), {13, 32, 32, 3, 1536, 256, 32, 32, 1}},
      {Surface(19, 8, 8, 8).volume(9).flag(kSurfaceCube), {19, 8, 8, 16, 1024, 256, 8, 8, 4}},
      // Small levels fall back to micro tiling.
      {Surface(14, 128, 128, 32).level(1, 256), {14, 128, 128, 1, 65536, 32768, 128, 64, 1}},
      {Surface(14, 16, 16, 32).level(4, 256), {13, 16, 16, 1, 1024, 256, 8, 8, 1}},
      {Surface(10, 128, 32, 32).level(1, 256), {9, 128, 32, 1, 16384, 256, 8, 8, 1}},
      {Surface(25, 8, 8, 16).volume(2).level(3, 64), {19, 8, 8, 4, 512, 256, 8, 8, 4}},
      {Surface(13, 1, 1, 32).level(40, 256), {13, 8, 8, 1, 256, 256, 8, 8, 1}},
      // Micro-tiled
      {Surface(13, 100, 3, 8), {13, 128, 8, 1, 1024, 256, 8, 8, 1}},
      {Surface(5, 100, 3, 32), {5, 104, 8, 1, 3328, 256, 8, 8, 1}},
      {Surface(5, 100, 3, 32).flag(kSurfaceDepth), {5, 128, 8, 1, 4096, 256, 8, 8, 1}},
      {Surface(13, 100, 30, 32).flag(kSurfacePow2Pad), {13, 128, 32, 1, 16384, 256, 8, 8, 1}},
      {Surface(13, 100, 32, 1).packed(), {13, 128, 32, 1, 512, 256, 64, 8, 1}},
      // Linear
      {Surface(8, 1920, 1080, 32), {8, 1920, 1080, 1, 8'294'400, 256, 16, 1, 1}},
      {Surface(8, 100, 3, 64), {8, 128, 3, 1, 3072, 256, 8, 1, 1}},
      {Surface(8, 100, 4, 32), {8, 112, 4, 1, 1792, 256, 16, 4, 1}},
      {Surface(31, 100, 100, 32), {31, 100, 100, 1, 40000, 4, 1, 1, 1}},
      {Surface(31, 3, 3, 1).fragments(3), {31, 3, 3, 1, 4, 1, 1, 1, 1}},
      {Surface(31, 65536, 65536, 128), {31, 65536, 65536, 1, 1ull << 36, 16, 1, 1, 1}},
  };
  // Iterating by reference is needed for the trace: `&row - rows` is the row's index only while
  // `row` is the array element itself.
  for (const auto& row : rows) {
    SCOPED_TRACE(&row - rows);
    SurfaceInfo info{};
    EXPECT_EQ(computeSurfaceInfo(&info, &row.first), 0);
    // The tile mode returned may differ from the one asked for. Mode 25 at 32 bits becomes 20,
    // mode 19 with only 3 slices becomes 13, and a level smaller than a macro tile drops to a
    // micro-tiled mode. Pitches can also grow until the size fits the base alignment: 100 by 3 at
    // 8 bits would need 104 * 8 = 832 bytes, so the pitch goes on to 128 and the size to 1,024.
    EXPECT_EQ(layoutOf(info), row.second);
    EXPECT_EQ(info.bitsPerElement, row.first.bitsPerElement);
  }
}

TEST(SurfaceInfo, RefusedRequests) {
  // The wrapping rows sit at the edge of 32 bits: 0xFFFFFFFF rounded up to a multiple of 8 is
  // 2^32, and so is the power of two above 0x80000001. In the last row the dimensions themselves
  // fit, but the size in bytes passes 64 bits.
  const std::pair<const char*, Surface> rows[] = {
      {"faces as depth", Surface(13, 8, 8, 32).flag(kSurfaceCube).with(&Request::depth, 6)},
      {"pitch below the width", Surface(13, 64, 8, 32).pitch(32)},
      {"level without a pitch", Surface(13, 8, 8, 32).level(1, 0)},
      {"unaligned pitch", Surface(14, 1000, 100, 32).pitch(1000)},
      {"no bits", Surface(13, 8, 8, 0)},
      {"96 bits", Surface(13, 8, 8, 96)},
      {"256 bits", Surface(13, 8, 8, 256)},
      {"no such tile mode", Surface(32, 8, 8, 32)},
      {"depth in a colour mode", Surface(14, 8, 8, 32).flag(kSurfaceDepth)},
      {"no such block", Surface(13, 8, 8, 32).packed()},
      {"linear blocks", Surface(8, 8, 8, 4).packed()},
      {"128 bits extra thick", Surface(25, 8, 8, 128)},
      {"no fragments", Surface(31, 8, 8, 32).fragments(0)},
      {"17 fragments", Surface(31, 8, 8, 32).fragments(17)},
      {"16 macro-tiled fragments", Surface(14, 8, 8, 32).fragments(16)},
      {"micro-tiled fragments", Surface(13, 8, 8, 32).fragments(2)},
      {"linear fragments", Surface(8, 8, 8, 32).fragments(2)},
      {"fragments in a level", Surface(14, 256, 256, 32).fragments(2).level(1, 512)},
      {"rotated cannot fall back", Surface(28, 8, 8, 32).level(1, 16)},
      {"padded pitch wraps", Surface(13, 0xFFFFFFFF, 8, 32)},
      {"padded height wraps", Surface(13, 8, 0x80000001, 32).flag(kSurfacePow2Pad)},
      {"padded depth wraps", Surface(19, 8, 8, 32).volume(0xFFFFFFFF)},
      {"size wraps", Surface(31, 0xFFFFFFFF, 0xFFFFFFFF, 32)},
  };
  SurfaceInfo info{};
  for (const auto& [what, request] : rows) {
    EXPECT_EQ(computeSurfaceInfo(&info, &request), kInvalidArgument) << what;
  }
  // A request that is accepted elsewhere, so the refusals below can come only from the null
  // pointers.
  const Surface sound(13, 8, 8, 32);
  EXPECT_EQ(computeSurfaceInfo(nullptr, &sound), kInvalidArgument);
  EXPECT_EQ(computeSurfaceInfo(&info, nullptr), kInvalidArgument);
}

TEST(SurfaceInfo, GrantsTextureCompatibilityOnlyForUncutMacroTiles) {
  const auto asking = [](uint32_t mode, uint32_t bits) {
    return Surface(mode, 64, 64, bits).enhanced().flag(kSurfaceTextureCompatible);
  };
  // Compatibility is granted per request: it has to be asked for, as the last row shows, and it is
  // lost with 128 bits or with 8 fragments, though 64 bits or 4 fragments pass.
  const std::pair<Surface, bool> rows[] = {
      {asking(14, 64), true},
      {asking(14, 128), false},
      {asking(4, 32).fragments(4), true},
      {asking(4, 32).fragments(8), false},
      {asking(13, 32), false},
      {Surface(14, 64, 64, 32).enhanced(), false},
  };
  for (const auto& [request, granted] : rows) {
    SurfaceInfo info{};
    // The flags are both input and output. Bit 0 starts opposite to the expected answer, so it
    // must be actively set or cleared, and the upper bits must survive.
    info.flags = granted ? 0xF0 : 0xF1;
    EXPECT_EQ(computeSurfaceInfo(&info, &request), 0);
    EXPECT_EQ(info.flags, granted ? 0xF1 : 0xF0);
  }
  // The same request in base mode is accepted, but the compatibility isn't granted.
  const Surface base = asking(14, 32).with(&Request::gpuMode, kBase);
  SurfaceInfo info{};
  EXPECT_EQ(computeSurfaceInfo(&info, &base), 0);
  EXPECT_EQ(info.flags, 0);
}

// Returns whether the request was accepted.
bool checkInvariants(const Surface& request) {
  SurfaceInfo info{};
  if (computeSurfaceInfo(&info, &request) != 0) {
    return false;
  }
  // Linear aligned reports a height alignment that it does not apply.
  const bool heightIsAligned =
      info.height % info.heightAlign == 0 || info.tileMode == TileMode::kLinearAligned;
  const bool isAligned = info.pitch % info.pitchAlign == 0 && heightIsAligned &&
                         info.depth % info.depthAlign == 0 &&
                         info.surfaceSize % info.baseAlign == 0;
  // The size must be exactly the padded box times bits and fragments. It is compared in bits
  // because an element can be smaller than a byte.
  const bool covers = info.pitch >= request.width && info.height >= request.height &&
                      info.depth >= request.depth &&
                      info.surfaceSize * 8 == uint64_t{info.pitch} * info.height * info.depth *
                                                  request.bitsPerElement * request.numFragments;

  // Asking again with the tile mode that was granted must give the same layout. Otherwise a caller
  // that stores the returned mode would later compute different sizes from it.
  const Surface settled = request.with(&Request::tileMode, info.tileMode);
  SurfaceInfo again{};
  ArrayMode arrayMode{};
  const bool isStable = computeSurfaceInfo(&again, &settled) == 0 &&
                        layoutOf(again) == layoutOf(info) &&
                        getArrayMode(&arrayMode, info.tileMode) == 0 && arrayMode == info.arrayMode;
  // Comparing three flags at once shows in one failure which of the rules broke.
  EXPECT_EQ(std::tuple(isAligned, covers, isStable), std::tuple(true, true, true))
      << testing::PrintToString(layoutOf(info)) << " for " << request.bitsPerElement << " bits";
  return true;
}

// Refused combinations are skipped, since no mode takes them all. Each mode gets 704 requests: 8
// element kinds, 2 GPU modes, and for the 4 extents together 16 fragment counts and 28 levels.
TEST(SurfaceInfo, EveryLayoutIsAlignedAndStable) {
  const std::pair<uint32_t, bool> elements[] = {{8, false},   {16, false}, {32, false}, {64, false},
                                                {128, false}, {1, true},   {4, true},   {8, true}};
  const std::array<uint32_t, 3> extents[] = {
      {1, 1, 1}, {100, 37, 5}, {1920, 1080, 1}, {4096, 512, 9}};
  for (uint32_t mode = 0; mode < 32; ++mode) {
    uint32_t accepted = 0;
    for (const auto& [bits, isPacked] : elements) {
      for (const auto& [width, height, depth] : extents) {
        for (const GpuMode gpuMode : {kBase, kEnhanced}) {
          const Surface first = Surface(mode, width, height, bits)
                                    .volume(depth)
                                    .with(&Request::isBlockCompressed, isPacked)
                                    .with(&Request::gpuMode, gpuMode);
          for (const uint32_t count : {1, 2, 4, 8}) {
            accepted += checkInvariants(first.fragments(count));
          }
          // Ends when the width reaches 0, so 100 gives levels 1 to 6. The height can run out
          // sooner, as 512 does beside 4096, and is held at 1. The depth is not reduced.
          for (uint32_t level = 1; width >> level != 0; ++level) {
            accepted += checkInvariants(first.level(level, width)
                                            .with(&Request::width, width >> level)
                                            .with(&Request::height, std::max(height >> level, 1u)));
          }
        }
      }
    }
    // Without a minimum, a mode that refused everything would pass unnoticed.
    EXPECT_GE(accepted, 64u) << "tile mode " << mode;
  }
}

TEST(SurfaceInfo, TiledAndLinearSizeQueries) {
  uint64_t size = 0;
  uint32_t align = 0;
  const Surface blocks = Surface(14, 100, 100, 4).packed();
  EXPECT_EQ(computeSurfaceSizeAlign(&size, &align, &blocks), 0);
  EXPECT_EQ(std::pair(size, align), std::pair(uint64_t{65536}, 65536u));

  // Linear sizes have no padding beyond whole blocks: 25 * 25 blocks of 8 bytes are 5,000. An
  // empty block-compressed surface still counts one block of 16 bytes, while an empty plain one
  // has size 0. One-bit texels are packed by eights, so 100 by 3 takes 13 * 3 = 39 bytes.
  const std::pair<Surface, uint64_t> linearSizes[] = {
      {blocks, 5000},
      {Surface(14, 0, 0, 8).packed(), 16},
      {Surface(14, 100, 3, 1).packed(), 39},
      {Surface(14, 5, 3, 16).packed(), 30},
      {Surface(14, 0, 3, 32), 0},
      {Surface(14, 5, 3, 32).volume(2).fragments(4), 480},
  };
  for (const auto& [request, bytes] : linearSizes) {
    EXPECT_EQ(computeLinearSizeAlign(&size, &align, &request), 0);
    EXPECT_EQ(std::pair(size, align), std::pair(bytes, 1u));
  }

  for (const auto query : {computeSurfaceSizeAlign, computeLinearSizeAlign}) {
    // These are refused for 24 bits, for 2-bit packed texels, for a depth of 2 without the volume
    // flag, and for a size past 64 bits.
    for (const Surface& request : {Surface(14, 8, 8, 24), Surface(14, 8, 8, 2).packed(),
                                   blocks.with(&Request::depth, 2), Surface(31, ~0u, ~0u, 128)}) {
      EXPECT_EQ(query(&size, &align, &request), kInvalidArgument);
    }
    EXPECT_EQ(query(nullptr, &align, &blocks), kInvalidArgument);
    EXPECT_EQ(query(&size, nullptr, &blocks), kInvalidArgument);
    EXPECT_EQ(query(&size, &align, nullptr), kInvalidArgument);
    EXPECT_EQ(size, 480u) << "a failure writes nothing";
  }
}

}  // namespace
}  // namespace qev::gpu::test
