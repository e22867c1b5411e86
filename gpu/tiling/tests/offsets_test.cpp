// Setting tilers up, and where they say that elements lie.

#include <array>

#include "levels.h"

namespace qev::gpu::test {
namespace {

// x has 64 bits because a linear level accepts positions beyond 32. The starting value makes a
// call that reports success without writing fail the comparison.
uint64_t offsetOf(const TilingParameters& parameters, uint64_t x, uint32_t y, uint32_t z = 0,
                  uint32_t fragment = 0) {
  uint64_t offset = UINT64_MAX;
  EXPECT_EQ(computeTiledElementByteOffset(&offset, &parameters, x, y, z, fragment), 0);
  return offset;
}

uint64_t offsetOf(const MacroTiler& tiler, uint32_t x, uint32_t fragment = 0) {
  uint64_t offset = UINT64_MAX;
  EXPECT_EQ(tiler.computeElementByteOffset(&offset, x, 0, 0, fragment), 0);
  return offset;
}

// Element (731, 622, z) of a level of 1,024 x 1,024. A separate model of the layout gave the
// offsets.
struct KnownOffset {
  TileMode tileMode;
  uint32_t bits;
  uint32_t numFragments;
  uint32_t z;
  uint32_t fragment;
  uint32_t arraySlice;
  uint8_t swizzle;
  // Expected in the base mode; `enhanced` is for the other mode, and a run checks the one it is
  // in.
  uint64_t base;
  uint64_t enhanced;
};

// The first two rows can be worked by hand. Linear: (3 * 1024 * 1024 + 622 * 1024 + 731) * 4 =
// 15133548. Display order with 8 bits: the element lies in tile (91, 77), which starts at (77 *
// 128 + 91) * 64 = 636608; within the tile x = 3 gives 3 and y = 6 gives 8 + 32; three slices add
// 3145728, which makes 3782379.
constexpr KnownOffset kKnownOffsets[] = {
    // Linear and micro-tiled.
    {kLinearAligned, 32, 1, 3, 0, 0, 0, 15133548, 15133548},
    {kDisplay1d, 8, 1, 3, 0, 0, 0, 3782379, 3782379},
    {kThin1d, 128, 1, 0, 0, 0, 0, 10186448, 10186448},
    {kThick1d, 32, 1, 6, 0, 0, 0, 26963668, 26963668},
    // Each count of banks, and both configurations of eight pipes.
    {kDisplay2d, 8, 1, 0, 0, 0, 0, 606059, 604011},
    {kDisplay2d, 64, 1, 0, 0, 0, 0, 5085096, 4966312},
    {kThin2d, 128, 1, 0, 0, 0, 0, 10201040, 10168272},
    {kThinPrt2d, 128, 1, 0, 0, 0, 0, 10201040, 10336208},
    {kDisplayPrt, 32, 1, 0, 0, 0, 0, 2473676, 2463692},
    {kThinPrt, 16, 1, 0, 0, 0, 0, 1212122, 1210330},
    // Fragments and tile splits.
    {kDepth2d1024, 32, 4, 0, 3, 0, 0, 10201052, 10168284},
    {kDepth2d64, 32, 1, 0, 0, 0, 0, 2699124, 2692980},
    {kDepth2d256, 32, 8, 1, 5, 0, 0, 57067444, 57010100},
    {kDepthPrt2d256, 32, 4, 0, 2, 0, 0, 10878936, 10872792},
    {kThin2d, 32, 2, 0, 1, 0, 0, 5085108, 4966324},
    {kThin2d, 32, 8, 0, 7, 0, 0, 30265268, 30128052},
    {kThin3d, 64, 4, 2, 3, 0, 0, 94095464, 94108008},
    {kThinPrt, 32, 8, 0, 6, 0, 0, 30236340, 30242740},
    {kThinPrt3d, 32, 8, 0, 3, 0, 0, 13492148, 13498292},
    {kThick2d, 32, 2, 5, 1, 0, 0, 53985140, 53942132},
    // Rotation by z, which the partially resident modes go without.
    {kThin2d, 32, 1, 3, 0, 0, 0, 15122356, 15062964},
    {kThin3d, 32, 1, 5, 0, 0, 0, 23501236, 23454900},
    {kThick2d, 16, 1, 9, 0, 0, 0, 21882682, 21735226},
    {kThick3d, 32, 1, 14, 0, 0, 0, 60534740, 60502740},
    {kExtraThick2d, 8, 1, 13, 0, 0, 0, 13479837, 13367197},
    {kExtraThick3d, 16, 1, 29, 0, 0, 0, 60550970, 60535354},
    {kThinPrt3d, 32, 1, 5, 0, 0, 0, 23457716, 23447476},
    {kThickPrt, 32, 1, 9, 0, 0, 0, 43761268, 43887476},
    {kThickPrt2d, 8, 1, 9, 0, 0, 0, 10874781, 10864541},
    {kThickPrt3d, 32, 1, 14, 0, 0, 0, 60532436, 60667860},
    // Rotation by the array slice, and a swizzle.
    {kThin3d, 32, 1, 0, 0, 3, 0, 2531252, 2478772},
    {kThin2d, 32, 1, 0, 0, 0, 5, 2539444, 2463668},
    {kThin2d, 32, 1, 0, 0, 2, 11, 2547636, 2480052},
};

TEST(ElementOffsets, MatchThoseWorkedOutSeparately) {
  for (const KnownOffset& known : kKnownOffsets) {
    auto parameters =
        level(known.tileMode, known.bits, 1024, 1024, known.z + 1, known.numFragments);
    parameters.arraySlice = known.arraySlice;
    parameters.baseSwizzle = known.swizzle;
    EXPECT_EQ(offsetOf(parameters, 731, 622, known.z, known.fragment),
              runsInEnhancedMode() ? known.enhanced : known.base)
        << describe(parameters);
  }
}

TEST(ElementOffsets, FollowThePipeConfigurationAndTheFragmentOrder) {
  auto parameters = level(kDisplay2d, 32, 256, 256);
  parameters.gpuMode = kBase;
  MacroTiler tiler(&parameters);
  const auto firstRow = [&tiler] {
    return std::vector{offsetOf(tiler, 8), offsetOf(tiler, 16), offsetOf(tiler, 24),
                       offsetOf(tiler, 32), offsetOf(tiler, 64)};
  };
  // Each step of 8 in x is one micro tile of 8 * 8 * 4 = 256 bytes. The narrow configuration sends
  // the same tiles elsewhere: the one at x = 8 goes from 256 to 512 and the one at 16 from 768 to
  // 256.
  EXPECT_EQ(firstRow(), (std::vector<uint64_t>{256, 768, 512, 1024, 2048}));
  tiler.pipeConfig = PipeConfig::kEightPipesNarrow;
  EXPECT_EQ(firstRow(), (std::vector<uint64_t>{512, 256, 768, 1280, 2048}));

  tiler.numFragments = 2;
  tiler.tileSplitBytes = 1024;
  tiler.microTileMode = MicroTileMode::ADDR_SURF_THIN_MICRO_TILING;
  // In the thin order the fragments of an element lie tiles apart; in the depth order they are
  // neighbours, so fragment 1 follows after the 4 bytes of fragment 0.
  EXPECT_EQ(offsetOf(tiler, 0, 1), 32768u);
  tiler.microTileMode = MicroTileMode::ADDR_SURF_DEPTH_MICRO_TILING;
  EXPECT_EQ(offsetOf(tiler, 0, 1), 4u);

  uint64_t bits = 0;
  // Both fragments of a tile take 2 * 256 = 512 bytes, which fit the split of 1024 but are eight
  // times this one; the tiler answers with an error rather than an offset.
  tiler.tileSplitBytes = 64;
  EXPECT_EQ(tiler.computeElementBitOffset(&bits, 0, 0, 0, 0), kInconsistentTiling);
}

TEST(ElementOffsets, ExceedThirtyTwoBits) {
  const auto lastOf = [](TileMode tileMode) {
    auto parameters = level(tileMode, 128, 16384, 16384, 2);
    parameters.gpuMode = kBase;
    return offsetOf(parameters, 16383, 16383, 1);
  };
  // 16384 * 16384 * 2 elements of 16 bytes are 2^33 bytes, and the last starts 16 before the end.
  // Micro tiling leaves the corner element there; macro tiling places it earlier.
  EXPECT_EQ(lastOf(kLinearAligned), 8589934576u);
  EXPECT_EQ(lastOf(kThin1d), 8589934576u);
  EXPECT_EQ(lastOf(kThin2d), 8589920752u);
  // x is not held to the width of a linear level: (1920 + 2^32) * 4 = 17179876864.
  EXPECT_EQ(offsetOf(level(kLinearAligned, 32, 1920, 1080), uint64_t{1} << 32, 1), 17179876864u);
}

// Gives every slot of the surface a counter and counts an element only when its offset is aligned,
// inside the surface and not taken yet. The count equals the slots if none stays free, and equals
// the visits if no element was turned away; both together mean one element for each slot.
void expectExactCover(const TilingParameters& parameters, const SurfaceInfo& info) {
  const uint32_t elementBytes = parameters.bitsPerElement / 8;
  Bytes taken(info.surfaceSize / elementBytes);
  size_t numPlaced = 0;
  withOffsets(parameters, [&](auto locate) {
    // The padding has places of its own too, so the walk takes the padded sizes rather than those
    // of the level.
    const SurfaceRegion padded = {.right = info.pitch, .bottom = info.height, .back = info.depth};
    forEachElement(padded, [&](uint32_t x, uint32_t y, uint32_t z) {
      for (uint32_t fragment = 0; fragment < parameters.numFragments; ++fragment) {
        const uint64_t offset = locate(x, y, z, fragment);
        const uint64_t slot = offset / elementBytes;
        numPlaced += offset % elementBytes == 0 && slot < taken.size() && taken[slot]++ == 0;
      }
    });
  });
  EXPECT_EQ(numPlaced, taken.size());
  EXPECT_EQ(uint64_t{info.pitch} * info.height * info.depth * parameters.numFragments, numPlaced);
}

// With more fragments, even a small level is padded to megabytes. That takes the thread sanitizer
// minutes, and there is no thread here for it to watch.
#ifdef __SANITIZE_THREAD__
constexpr uint32_t kMaxFragments = 2;
#else
constexpr uint32_t kMaxFragments = 8;
#endif

class EveryTileMode : public testing::TestWithParam<uint32_t> {};

TEST_P(EveryTileMode, CoversItsLevelExactlyOnce) {
  const TileMode tileMode{GetParam()};
  const bool isDisplay = tileMode >= kDisplay1d && tileMode <= kDisplayPrt2d;
  const bool isExtraThick = tileMode == kExtraThick2d || tileMode == kExtraThick3d;
  // Display order stops at 64 bits, and a micro-tiled level with two fragments is refused, so
  // neither is asked for.
  const uint32_t maxBits = isDisplay || isExtraThick ? 64 : 128;
  const uint32_t maxFragments = isMacroTiledTileMode(tileMode) ? kMaxFragments : 1;
  for (uint32_t bits = 8; bits <= maxBits; bits *= 2) {
    for (uint32_t numFragments = 1; numFragments <= maxFragments; numFragments *= 2) {
      auto parameters = level(tileMode, bits, 9, 9, 1, numFragments);
      parameters.baseSwizzle = 3;
      if (numFragments == 1 && bits == 32) {  // one size shows that tiles do not overlap each other
        // The padded size of the small level is taken as one tile. One element more on each axis
        // makes the layout add tiles in x, y and z. The new level has no swizzle.
        const SurfaceInfo tile = layOut(parameters);
        parameters = level(tileMode, bits, tile.pitch + 1, tile.height + 1, tile.depth + 1);
      }
      SCOPED_TRACE(describe(parameters));
      expectExactCover(parameters, layOut(parameters));
    }
  }
}

// The range leaves out its end, so kRotated1d and the modes numbered after it are not run.
INSTANTIATE_TEST_SUITE_P(Tilers, EveryTileMode,
                         testing::Range(0u, static_cast<uint32_t>(kRotated1d)));

TEST(ElementOffsets, AreRefusedWhereThereAreNone) {
  uint64_t offset = 7;
  const auto statusOf = [&offset](const TilingParameters& parameters, uint32_t z = 0) {
    return computeTiledElementByteOffset(&offset, &parameters, 1, 1, z, 0);
  };
  auto flat = level(kThin1d, 32, 64, 64, 2);
  flat.flags = 0;
  EXPECT_EQ(statusOf(flat), kInvalidArgument);
  EXPECT_EQ(statusOf(level(kLinearGeneral, 32, 64, 64)), kInvalidArgument);
  EXPECT_EQ(statusOf(level(kRotated2d, 32, 64, 64)), kInvalidArgument);
  EXPECT_EQ(computeTiledElementByteOffset(&offset, nullptr, 0, 0, 0, 0), kInvalidArgument);
  EXPECT_EQ(offset, 7u);

  // An array slice and a z above 0 exclude each other in this level. Unlike the refusals above,
  // this one comes when the output has already been set to 0.
  auto slice = level(kThin3d, 32, 64, 64);
  slice.arraySlice = 3;
  EXPECT_EQ(statusOf(slice, 1), kInvalidArgument);
  EXPECT_EQ(offset, 0u);

  EXPECT_EQ(computeTiledElementByteOffset(nullptr, &slice, 0, 0, 0, 0), kInvalidArgument);
  EXPECT_EQ(MacroTiler(&slice).computeElementBitOffset(nullptr, 0, 0, 0, 0), kInvalidArgument);
  EXPECT_EQ(MacroTiler(&slice).computeElementByteOffset(nullptr, 0, 0, 0, 0), kInvalidArgument);
  const auto micro = level(kThin1d, 32, 64, 64);
  EXPECT_EQ(MicroTiler(&micro).computeElementBitOffset(nullptr, 0, 0, 0), kInvalidArgument);
}

TEST(ElementOffsets, OfALinearImageKeepFragmentsTogether) {
  uint64_t offset = 0;
  EXPECT_EQ(computeLinearFragmentByteOffset(&offset, 3, 2, 1, 1, 10, 1u << 30, 32, 4), 0);
  // (2^30 + 2 * 10 + 3) elements of 4 fragments with 4 bytes each, plus 4 bytes for fragment 1.
  EXPECT_EQ(offset, 17179869556u);
  for (const uint32_t numFragments : {0, 3, 16}) {
    EXPECT_EQ(computeLinearFragmentByteOffset(&offset, 0, 0, 0, 0, 1, 1, 32, numFragments),
              kInvalidArgument);
  }
  EXPECT_EQ(computeLinearFragmentByteOffset(nullptr, 0, 0, 0, 0, 1, 1, 32, 1), kInvalidArgument);
}

// The kinds that accept the level.
std::string acceptingKinds(const TilingParameters* parameters) {
  // Names are joined without a gap, so a level that two kinds accept gives a string no case
  // expects, and one that none accepts gives an empty string.
  const auto verdict = [parameters](auto tiler, const char* name) {
    const int32_t status = tiler.init(parameters);
    EXPECT_TRUE(status == 0 || status == kInvalidArgument);
    return std::string(status == 0 ? name : "");
  };
  return verdict(LinearTiler(), "linear") + verdict(MicroTiler(), "micro") +
         verdict(MacroTiler(), "macro");
}

TEST(TilerInit, AcceptsOnlyItsOwnKindWithADefinedOrder) {
  // Macro-tiled by its mode, but mip 4 of a level 256 wide has 256 / 16 = 16 elements a row and is
  // laid out in micro tiles.
  auto smallMip = level(kThin2d, 32, 16, 16);
  smallMip.mipLevel = 4;
  smallMip.basePitch = 256;
  // A compressed level is judged by its blocks: display order takes 4 bits a texel, 64 a block,
  // but not 8, which makes 128. In the linear levels of 1 bit, 24 texels fill 3 bytes a row, and
  // three rows match the 72 bits of the level; 17 texels do not fill theirs.
  const std::pair<TilingParameters, const char*> cases[] = {
      {level(kLinearAligned, 128, 64, 64), "linear"},
      {level(kLinearGeneral, 128, 64, 64), "linear"},
      {level(kThick1d, 32, 64, 64), "micro"},
      {smallMip, "micro"},
      {level(kThin2d, 32, 64, 64), "macro"},
      {level(kThin1d, 32, 64, 64, 1, 2), ""},
      {level(kThin2d, 24, 64, 64), ""},
      {level(kRotated1d, 32, 64, 64), ""},
      {level(kRotatedPrt, 32, 64, 64), ""},
      {level(kDisplay1d, 128, 64, 64), ""},
      {compressed(level(kDisplay2d, 8, 64, 64)), ""},
      {compressed(level(kDisplay2d, 4, 64, 64)), "macro"},
      {compressed(level(kDisplay1d, 1, 64, 64)), "micro"},
      {compressed(level(kThin1d, 1, 64, 64)), ""},
      {compressed(level(kThin2d, 1, 64, 64)), ""},
      {level(kLinearGeneral, 1, 24, 3), "linear"},
      {level(kLinearGeneral, 1, 17, 3), ""},  // three rows of 3 bytes, in a level of 7
  };
  for (const auto& [parameters, kinds] : cases) {
    EXPECT_EQ(acceptingKinds(&parameters), kinds) << describe(parameters);
  }
  EXPECT_EQ(acceptingKinds(nullptr), "");
}

TEST(TilerInit, RegroupsTexelsIntoElements) {
  const auto shapeOf = [](auto tiler, const TilingParameters& parameters) {
    EXPECT_EQ(tiler.init(&parameters), 0);
    return std::array{tiler.bitsPerElement, tiler.width, tiler.height, tiler.pitch,
                      tiler.paddedHeight};
  };
  using Shape = std::array<uint32_t, 5>;
  EXPECT_EQ(shapeOf(LinearTiler(), level(kLinearAligned, 1, 17, 4)), (Shape{8, 3, 4, 8, 4}));
  EXPECT_EQ(shapeOf(MicroTiler(), level(kThin1d, 1, 256, 8)), (Shape{1, 256, 8, 256, 8}));
  // Eight 1-bit texels in a row form an element, so 17 x 4 becomes 3 x 4. At 4 bits it is 4 x 4
  // texels, so 33 x 5 becomes 9 x 2, and at 16 bits nothing is regrouped.
  EXPECT_EQ(shapeOf(MicroTiler(), compressed(level(kDisplay1d, 1, 17, 4))),
            (Shape{8, 3, 4, 32, 8}));
  EXPECT_EQ(shapeOf(MicroTiler(), compressed(level(kThin1d, 4, 33, 5))), (Shape{64, 9, 2, 16, 8}));
  EXPECT_EQ(shapeOf(MicroTiler(), compressed(level(kThin1d, 16, 16, 5))),
            (Shape{16, 16, 5, 16, 8}));
}

TEST(TilerInit, TreatsAThickModeThatBecomesThinAsThatThinMode) {
  const auto blocks = compressed(level(kThick1d, 8, 64, 64, 2));
  EXPECT_EQ(MicroTiler(&blocks).microTileMode, MicroTileMode::ADDR_SURF_THIN_MICRO_TILING);

  // Position 139 is 17 * 8 + 3, well past the first micro tile, so the comparison takes in the
  // placing of tiles as well as the order inside one.
  const auto wide = level(kThick2d, 64, 256, 256);
  const auto thin = level(kThin2d, 64, 256, 256);
  EXPECT_EQ(offsetOf(MacroTiler(&wide), 139), offsetOf(thin, 139, 0));
}

}  // namespace
}  // namespace qev::gpu::test
