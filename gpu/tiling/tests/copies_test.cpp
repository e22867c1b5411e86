// Copies of regions and of whole levels.

#include <functional>

#include "levels.h"

namespace qev::gpu::test {
namespace {

using Copy = std::function<int32_t(void* dst, const void* src)>;

// A linear image whose rows and slices are an odd distance apart.
struct Image {
  SurfaceRegion region;
  uint32_t elementBytes;
  // The first fragment of the level that the image holds. It is stored as the image's fragment 0.
  uint32_t firstFragment;
  uint32_t numFragments;
  // The defaults read `region`, so it has to stay declared before them. A region of 30 x 22 gets a
  // pitch of 32 | 1 = 33 and a slice pitch of (33 * 22 + 4) | 1 = 731, which leaves gaps after
  // rows and slices that a copy must not touch.
  uint32_t pitch = (region.right - region.left + 2) | 1;
  uint32_t slicePitch = (pitch * (region.bottom - region.top) + 4) | 1;
};

// Holds both copies against moving one element at a time, in buffers with guard bytes all round.
void expectPlainCopies(const TilingParameters& parameters, const Image& image, size_t misalignment,
                       const Copy& tile, const Copy& detile) {
  constexpr size_t kGuardBytes = 64;
  const SurfaceRegion& region = image.region;
  // Only the tiled side moves with `misalignment`. The linear side always starts one byte past its
  // guard, so no copy can count on an aligned image.
  const size_t tiledStart = kGuardBytes + misalignment;
  const size_t linearStart = kGuardBytes + 1;
  // All the image's fragments of one element, which lie next to each other.
  const size_t groupBytes = image.elementBytes * image.numFragments;
  const Bytes source = noise(
      linearStart + image.slicePitch * (region.back - region.front) * groupBytes + kGuardBytes);
  Bytes tiled(tiledStart + layOut(parameters).surfaceSize + kGuardBytes, kUntouched);
  Bytes restored(source.size(), kUntouched);

  // Both start out untouched and receive nothing but the bytes of the region's elements. Comparing
  // whole buffers then also catches writes to the guards, to gaps between rows and to elements
  // outside the region.
  Bytes expectedTiled = tiled;
  Bytes expectedImage = restored;
  withOffsets(parameters, [&](auto locate) {
    forEachElement(region, [&](uint32_t x, uint32_t y, uint32_t z) {
      // The pitches count elements, so this is the number of a group and is scaled by groupBytes
      // afterwards.
      const size_t group =
          x - region.left + (y - region.top) * image.pitch + (z - region.front) * image.slicePitch;
      for (uint32_t fragment = 0; fragment < image.numFragments; ++fragment) {
        const size_t inImage = linearStart + group * groupBytes + fragment * image.elementBytes;
        // An offset past the end of the buffer makes the at() below throw instead of spoiling
        // other memory.
        const size_t inLevel = tiledStart + locate(x, y, z, image.firstFragment + fragment);
        std::memcpy(&expectedTiled.at(inLevel), &source[inImage], image.elementBytes);
        std::memcpy(&expectedImage[inImage], &source[inImage], image.elementBytes);
      }
    });
  });

  EXPECT_EQ(tile(&tiled[tiledStart], &source[linearStart]), 0);
  EXPECT_TRUE(tiled == expectedTiled);
  // Reads the expected level and not the one just tiled, so that a mistake made alike in both
  // directions cannot cancel itself out.
  EXPECT_EQ(detile(&restored[linearStart], &expectedTiled[tiledStart]), 0);
  EXPECT_TRUE(restored == expectedImage);
}

void expectPlainImageCopies(const TilingParameters& parameters, const Image& image,
                            size_t misalignment = 0) {
  SCOPED_TRACE(describe(parameters));
  const auto bind = [&](auto copy) {
    // `copy` is captured by value because it is a parameter of `bind` and is gone once that
    // returns. The rest outlives both callables and can be captured by reference.
    return [&, copy](void* dst, const void* src) {
      return copy(dst, src, &parameters, &image.region, image.pitch, image.slicePitch);
    };
  };
  expectPlainCopies(parameters, image, misalignment, bind(tileSurfaceRegion),
                    bind(detileSurfaceRegion));
}

// Copies every fragment of the region, with the pitches that Image works out by default.
void expectPlainRegionCopies(const TilingParameters& parameters, SurfaceRegion region,
                             size_t misalignment = 0) {
  expectPlainImageCopies(parameters,
                         {region, parameters.bitsPerElement / 8, 0, parameters.numFragments},
                         misalignment);
}

class RegionCopies : public testing::TestWithParam<TileMode> {};

TEST_P(RegionCopies, EqualPlainOnes) {
  // Leans on the order of the TileMode values: the thick modes tested here have to compare no
  // lower than kThick1d.
  const bool isThick = GetParam() >= kThick1d;
  // Ten slices are no multiple of 4 or 8, so a copy that works in thick tiles has slices left over
  // at the back.
  const uint32_t depth = isThick ? 10 : 2;
  // These modes are tested up to 64 bits an element, the others up to 128.
  const uint32_t maxBits =
      GetParam() == kDisplay1d || GetParam() == kDisplay2d || GetParam() == kExtraThick3d ? 64
                                                                                          : 128;
  for (uint32_t bits = 8; bits <= maxBits; bits *= 2) {
    auto parameters = level(GetParam(), bits, 75, 27, depth);
    parameters.baseSwizzle = 5;
    // Starts and ends off the multiples of 8 in x and y, and begins at slice 1. Whole tiles at x
    // 48 to 72 and y 8 to 24 are left with edges on all four sides.
    expectPlainRegionCopies(parameters, {45, 5, 1, 75, 27, depth});
    // Made of whole tiles in x and y, but 3 bytes off alignment, which sends MicroTiler to the
    // element loops although it could otherwise use a kernel.
    expectPlainRegionCopies(parameters, {8, 8, 0, 24, 16, depth}, /*misalignment*/ 3);
    // Touches several tiles without covering one, so splitRegion() has to hand it back as a single
    // edge.
    expectPlainRegionCopies(parameters, {3, 9, 0, 9, 12, 1});
  }
}

// kLinearGeneral cannot join this list, since its copies ignore the region and move the whole
// padded block.
INSTANTIATE_TEST_SUITE_P(Tilers, RegionCopies,
                         testing::Values(kDepth2d64, kDepth2d1024, kDepth1d, kLinearAligned,
                                         kDisplay1d, kDisplay2d, kThin1d, kThin2d, kThin3d,
                                         kThinPrt, kThick1d, kThick2d, kExtraThick3d));

// Rows and slices that follow one another on both sides, or on one side only, in a linear level.
TEST(LinearRegionCopies, OfWholeRowsAndSlicesEqualPlainOnes) {
  for (const uint32_t height : {8u, 5u}) {
    const auto parameters = level(kLinearAligned, 32, 64, height, 3);
    const LinearTiler tiler(&parameters);
    // The regions below reach as far as x = pitch, and RegionCopy::check() accepts that only while
    // the pitch does not exceed the level's width of 64.
    const uint32_t pitch = tiler.pitch;
    const uint32_t slice = pitch * height;
    // In order: the whole level; some rows of two slices, with a gap between the slices on both
    // sides; the same rows of one slice, which is a single run on both sides; an image with one
    // spare element after each slice; an image tight at 60 columns while the level's rows are
    // further apart; and one row a slice, tight in the image only.
    for (const Image& image : {Image{{0, 0, 0, pitch, height, 3}, 4, 0, 1, pitch, slice},
                               Image{{0, 1, 1, pitch, 4, 3}, 4, 0, 1, pitch, slice},
                               Image{{0, 1, 2, pitch, 4, 3}, 4, 0, 1, pitch, pitch * 3},
                               Image{{0, 0, 0, pitch, height, 3}, 4, 0, 1, pitch, slice + 1},
                               Image{{0, 0, 0, 60, height, 2}, 4, 0, 1, 60, 60 * height},
                               Image{{2, 3, 0, 62, 4, 3}, 4, 0, 1, 60, 60}}) {
      expectPlainImageCopies(parameters, image, /*misalignment*/ 3);
    }
  }
}

TEST(FragmentCopies, EqualPlainOnes) {
  const SurfaceRegion region = {5, 3, 0, 27, 18, 1};
  for (const TilingParameters& parameters :
       {level(kDepth2d256, 32, 40, 20, 1, 4), level(kThin2d, 16, 40, 20, 1, 2),
        level(kThin2d, 8, 40, 20, 1, 8), level(kDisplay2d, 64, 40, 20, 1, 4),
        level(kThick2d, 32, 40, 20, 1, 2)}) {
    // First all fragments together, where each element of the image is a group of them.
    expectPlainRegionCopies(parameters, region);

    SCOPED_TRACE(describe(parameters));
    const MacroTiler tiler(&parameters);
    // Then the last fragment alone, such as number 3 of 4. The image has a single fragment per
    // element, so its groups are no longer interleaved while the level's offsets still are chosen
    // by fragment.
    const Image plane = {region, parameters.bitsPerElement / 8, parameters.numFragments - 1, 1};
    const auto bind = [&](auto copy) {
      return [&, copy](void* dst, const void* src) {
        return (tiler.*copy)(dst, src, &region, plane.pitch, plane.slicePitch, plane.firstFragment);
      };
    };
    // An aligned surface takes streaming stores, any other plain ones.
    for (const size_t misalignment : {0, 1}) {
      expectPlainCopies(parameters, plane, misalignment, bind(&MacroTiler::tileFragmentRegion),
                        bind(&MacroTiler::detileFragmentRegion));
    }
  }
}

// Returns the status, which both directions must share.
int32_t copyExpectingNoWrite(const TilingParameters& parameters, SurfaceRegion region,
                             uint32_t pitch = 64, uint32_t slicePitch = 4096) {
  // 256 KiB serve as either side, since the two directions swap which buffer is the level and
  // which the image.
  const Bytes source(1 << 18, 1);
  Bytes target(source.size(), kUntouched);
  const int32_t status =
      tileSurfaceRegion(target.data(), source.data(), &parameters, &region, pitch, slicePitch);
  EXPECT_EQ(
      detileSurfaceRegion(target.data(), source.data(), &parameters, &region, pitch, slicePitch),
      status);
  // Looked at once, after both calls, as neither may have written anything.
  EXPECT_TRUE(target == Bytes(source.size(), kUntouched));
  return status;
}

TEST(RegionChecks, LetEmptyRegionsPassAndRefuseThoseThatDoNotFit) {
  // Covers the whole level, 30 x 20 = 600 elements, so each region below that goes one further has
  // to be refused.
  const SurfaceRegion all = {0, 0, 0, 30, 20, 1};
  for (const auto& parameters : {level(kLinearAligned, 32, 30, 20), level(kThin1d, 32, 30, 20),
                                 level(kThin2d, 32, 30, 20), level(kDepth2d64, 8, 30, 20, 1, 2)}) {
    SCOPED_TRACE(describe(parameters));
    // Sides are signed, so one of 2^31 elements or more is empty; so is one that ends before it
    // starts, even where the signed difference comes out positive.
    for (const SurfaceRegion empty : {SurfaceRegion{0xFFFFFFF8, 0, 0, 8, 8, 1},
                                      {0, 0xFFFFFFF8, 0, 8, 8, 1},
                                      {0, 0, 0xFFFFFFFF, 8, 8, 1},
                                      {96, 0, 0, 96, 0xFFFFFFF8, 0xFFFFFFF8},
                                      {0, 0, 0, 0x80000000, 20, 1},
                                      {0, 5, 0, 30, 0x80000005, 1},
                                      {0, 0, 1, 30, 20, 0xFFFFFFFF}}) {
      EXPECT_EQ(copyExpectingNoWrite(parameters, empty), 0);
    }
    // One column, one row and one slice too many, then the greatest right side that still counts
    // as positive. The last must be refused for its size and not pass as empty.
    for (const SurfaceRegion outside : {SurfaceRegion{0, 0, 0, 31, 20, 1},
                                        {0, 0, 0, 30, 21, 1},
                                        {0, 0, 0, 30, 20, 2},
                                        {0, 0, 0, 0x7FFFFFFF, 20, 1}}) {
      EXPECT_EQ(copyExpectingNoWrite(parameters, outside), kInvalidArgument);
    }
    // One element short of the 30 columns, then one short of the 600 in a slice. The two after
    // that are one more than INT32_MAX, the largest pitch allowed.
    EXPECT_EQ(copyExpectingNoWrite(parameters, all, 29, 600), kInvalidArgument);
    EXPECT_EQ(copyExpectingNoWrite(parameters, all, 30, 599), kInvalidArgument);
    EXPECT_EQ(copyExpectingNoWrite(parameters, all, 0x80000000, 600), kInvalidArgument);
    EXPECT_EQ(copyExpectingNoWrite(parameters, all, 30, 0x80000000), kInvalidArgument);

    // The slice pitch need not allow for the gaps between rows.
    Bytes tiled(layOut(parameters).surfaceSize);
    // At a pitch of 40 the last row ends at element 19 * 40 + 30 = 790, beyond the slice pitch of
    // 600, and the copy is still accepted. The source of 3200 bytes holds 20 full rows of 40
    // elements of 4 bytes.
    EXPECT_EQ(tileSurfaceRegion(tiled.data(), noise(3200).data(), &parameters, &all, 40, 600), 0);
  }
}

TEST(RegionChecks, RefuseWhatWouldOverrunOrMoveNothing) {
  const SurfaceRegion corner = {0, 0, 0, 8, 8, 1};
  // The region has 2^32 elements a slice, which is 0 in 32 bits. A check done in 32 bits would let
  // it pass with the default slice pitch of 4096.
  EXPECT_EQ(
      copyExpectingNoWrite(level(kThin1d, 8, 65536, 65536), {0, 0, 0, 65536, 65536, 1}, 65536),
      kInvalidArgument);

  // The level keeps its width of 64, but a base pitch of 64 comes down to 8 at level 3. Nine
  // columns fit the width and not the pitch, so the check has to go by the smaller of the two.
  auto tooWide = level(kThin1d, 32, 64, 8);
  tooWide.mipLevel = 3;
  tooWide.basePitch = 64;
  EXPECT_EQ(copyExpectingNoWrite(tooWide, {0, 0, 0, 9, 8, 1}), kInvalidArgument);

  for (const auto& subByte : {level(kLinearAligned, 4, 64, 64), level(kDisplay1d, 1, 64, 64),
                              level(kThick2d, 2, 64, 64)}) {
    EXPECT_EQ(copyExpectingNoWrite(subByte, corner), kInvalidArgument) << describe(subByte);
    // An empty region passes even here, because emptiness is settled before the element size is
    // looked at.
    EXPECT_EQ(copyExpectingNoWrite(subByte, {}), 0) << describe(subByte);
  }

  for (const uint32_t numFragments : {1, 2}) {
    auto slice = level(kThin2d, 8, 8, 8, 2, numFragments);
    // With the level starting at array slice 1, a region two slices deep no longer fits. An empty
    // one at slice 2 still passes, as it may lie anywhere.
    slice.arraySlice = 1;
    EXPECT_EQ(copyExpectingNoWrite(slice, {0, 0, 0, 8, 8, 2}), kInvalidArgument);
    EXPECT_EQ(copyExpectingNoWrite(slice, {0, 0, 2, 8, 8, 2}), 0);
  }
}

TEST(RegionChecks, RefuseNullPointersAndMissingFragments) {
  // Being empty, this region would pass every later check, so a refusal below can only come from
  // the null pointer or the fragment number.
  const SurfaceRegion empty = {};
  uint8_t byte = 0;
  // A level of one element of one byte, so the single `byte` is large enough for either side.
  const auto block = level(kLinearGeneral, 8, 1, 1);
  EXPECT_EQ(tileSurface(nullptr, &byte, &block), kInvalidArgument);
  EXPECT_EQ(detileSurface(&byte, nullptr, &block), kInvalidArgument);
  EXPECT_EQ(tileSurface(&byte, &byte, nullptr), kInvalidArgument);
  EXPECT_EQ(tileSurfaceRegion(&byte, &byte, &block, nullptr, 1, 1), kInvalidArgument);
  EXPECT_EQ(detileSurfaceRegion(&byte, &byte, nullptr, &empty, 1, 1), kInvalidArgument);

  const auto parameters = level(kThin2d, 32, 8, 8, 1, 2);
  const MacroTiler tiler(&parameters);
  EXPECT_EQ(tiler.tileRegion(nullptr, &byte, &empty, 1, 1), kInvalidArgument);
  EXPECT_EQ(tiler.detileRegion(&byte, &byte, nullptr, 1, 1), kInvalidArgument);
  // Fragments count from 0, so number 2 of 2 does not exist. It is refused even though the empty
  // region would move nothing.
  EXPECT_EQ(tiler.tileFragmentRegion(&byte, &byte, &empty, 1, 1, 2), kInvalidArgument);
}

// `columns`, `rows` and `elementBytes` describe the elements as stored, which for a compressed
// level are blocks and not texels.
template <typename Kind>
void expectWholeLevelCopies(const TilingParameters& parameters, uint32_t columns, uint32_t rows,
                            uint32_t elementBytes) {
  SCOPED_TRACE(describe(parameters));
  const SurfaceRegion all = {0, 0, 0, columns, rows, parameters.depth};
  // Overrides the default pitches with ones that leave no gaps, the layout that copies of a whole
  // level use.
  const Image tight = {all, elementBytes, 0, 1, columns, columns * rows};
  expectPlainCopies(
      parameters, tight, 0,
      [&](void* dst, const void* src) { return tileSurface(dst, src, &parameters); },
      [&](void* dst, const void* src) { return detileSurface(dst, src, &parameters); });

  // The class must give the same bytes as the free functions did above. std::bind_front() keeps
  // its own copy of the tiler.
  const Kind tiler(&parameters);
  expectPlainCopies(parameters, tight, 0, std::bind_front(&Kind::tileAll, tiler),
                    std::bind_front(&Kind::detileAll, tiler));
}

TEST(WholeLevels, TravelAsTightImagesOfElements) {
  // Blocks are rounded up. At 1 bit a texel, 8 texels share a byte, so 100 columns become 13. At 4
  // bits, blocks of 4 x 4 turn 70 x 33 into 18 x 9 elements of 8 bytes.
  expectWholeLevelCopies<LinearTiler>(compressed(level(kLinearAligned, 1, 100, 5, 2)), 13, 5, 1);
  expectWholeLevelCopies<MicroTiler>(compressed(level(kDisplay1d, 1, 100, 9)), 13, 9, 1);
  expectWholeLevelCopies<MicroTiler>(compressed(level(kThick1d, 4, 70, 33, 2)), 18, 9, 8);
  expectWholeLevelCopies<MacroTiler>(compressed(level(kThin2d, 8, 256, 256)), 64, 64, 16);
  expectWholeLevelCopies<MacroTiler>(level(kDisplay2d, 16, 1100, 17), 1100, 17, 2);
  expectWholeLevelCopies<MacroTiler>(level(kThick2d, 64, 20, 10, 3), 20, 10, 8);
}

TEST(WholeLevels, OfTheGeneralLinearModeTravelAsOnePaddedBlock) {
  auto parameters = level(kLinearGeneral, 32, 10, 3);
  // Two columns wider than the level, so the block is 12 * 3 * 4 = 144 bytes and the padding has
  // to travel with the rest.
  parameters.basePitch = 12;
  const Bytes source = noise(12 * 3 * 4);
  // Reaches to column 99 of a level 10 wide, and is passed below with pitches of 0. In any other
  // mode this would be refused; here it must change nothing.
  const SurfaceRegion ignored = {1, 1, 0, 99, 2, 1};

  Bytes whole(source.size());
  EXPECT_EQ(tileSurface(whole.data(), source.data(), &parameters), 0);
  EXPECT_EQ(whole, source);
  Bytes part(source.size());
  EXPECT_EQ(detileSurfaceRegion(part.data(), source.data(), &parameters, &ignored, 0, 0), 0);
  EXPECT_EQ(part, source);
}

void expectTextureKeepsEveryImage(DataFormat format, TileMode tileMode) {
  // The full chain: 300 x 260 halves down to 1 x 1 at level 8, so the smallest levels are covered
  // too.
  constexpr uint32_t kNumMips = 9;
  constexpr uint32_t kNumSlices = 3;
  const Texture array = texture({.width = 300,
                                 .height = 260,
                                 .numMips = kNumMips,
                                 .numSlices = kNumSlices,
                                 .format = format,
                                 .tileMode = tileMode,
                                 .minGpuMode = runsInEnhancedMode() ? kEnhanced : kBase});
  Bytes memory(unpackSize(array.getSizeAlignPacked()));

  const auto forEachImage = [&](auto use) {
    // Goes through all slices of one level before the next level. Image 7 is slice 1 of level 2.
    for (uint32_t image = 0; image < kNumMips * kNumSlices; ++image) {
      const uint32_t mipLevel = image / kNumSlices;
      const uint32_t slice = image % kNumSlices;
      SCOPED_TRACE(testing::Message() << "level " << mipLevel << ", slice " << slice);
      TilingParameters parameters;
      uint64_t offset = 0;
      uint64_t size = 0;
      uint32_t align = 0;
      // The ASSERT macros return from the enclosing function, which has to return void. A failure
      // here ends this pass over the images but not the whole test.
      ASSERT_EQ(computeTextureTilingParameters(&parameters, &array, mipLevel, slice), 0);
      ASSERT_EQ(Texture::getSurfaceOffsetSize(&offset, nullptr, &array, mipLevel, slice), 0);
      ASSERT_EQ(computeLinearSizeAlign(&size, &align, &parameters), 0);
      // The image number seeds the noise, so the second pass can make the same contents again
      // without storing them.
      use(&memory.at(offset), parameters, noise(size, image));
    }
  };
  // Writes every image before any is read back. Checking each one straight after writing it would
  // miss an image that a later one overwrites.
  forEachImage([](uint8_t* tiled, const TilingParameters& parameters, const Bytes& image) {
    EXPECT_EQ(tileSurface(tiled, image.data(), &parameters), 0);
  });
  forEachImage([](uint8_t* tiled, const TilingParameters& parameters, const Bytes& image) {
    Bytes restored(image.size());
    EXPECT_EQ(detileSurface(restored.data(), tiled, &parameters), 0);
    EXPECT_TRUE(restored == image);
  });
}

TEST(WholeLevels, OfAMipmappedArrayDoNotDisturbOneAnother) {
  // Between them the four calls cover elements of 1, 2, 4 and 8 bytes, the last being the blocks
  // of kBc1, each in another tile mode.
  expectTextureKeepsEveryImage(kRgba8, kThin2d);
  expectTextureKeepsEveryImage(kR8, kDisplay2d);
  expectTextureKeepsEveryImage(kBc1, kThin3d);
  expectTextureKeepsEveryImage(kR16, kLinearAligned);
}

}  // namespace
}  // namespace qev::gpu::test
