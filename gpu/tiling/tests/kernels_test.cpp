// The pieces that copies are made of: element orders, kernels, chunks, row loops and the split.

#include "tiling/kernels.h"

#include <sstream>

#include "levels.h"
#include "tiling/chunk_table.h"
#include "tiling/row_loops.h"

namespace qev::gpu::test {
namespace {

using enum ArrayMode;

// Spells an order out by moving along one coordinate bit at a time.
std::string orderOf(MicroTileMode mode, uint32_t bits, ArrayMode arrayMode) {
  // Tries each of the nine coordinate bits for each bit of the index, lowest first, and writes
  // down the one that sets it alone. Coordinate bits that do not count stay out, so a thin order
  // has six entries. Where no single bit gives a power of two, the string stays empty.
  std::string order;
  for (uint32_t index = 1; index < 512; index *= 2) {
    for (uint32_t bit = 0; bit < 9; ++bit) {
      uint32_t at[3] = {8, 16, 24};  // higher bits must not count
      at[bit / 3] += 1 << bit % 3;
      if (computeMicroTileElementIndex(at[0], at[1], at[2], bits, mode, arrayMode) == index) {
        order += {"xyz"[bit / 3], "012"[bit % 3], ' '};
      }
    }
  }
  return order;
}

// An entry's place is the index bit it sets. In the first string y1 comes fourth and y0 fifth, so
// row 2 starts at element 8 and row 1 at element 16.
TEST(ElementOrder, IsThatOfTheModeAndTheSize) {
  EXPECT_EQ(orderOf(kDisplayTiling, 8, ARRAY_1D_TILED_THIN1), "x0 x1 x2 y1 y0 y2 ");
  EXPECT_EQ(orderOf(kDisplayTiling, 16, ARRAY_1D_TILED_THIN1), "x0 x1 x2 y0 y1 y2 ");
  EXPECT_EQ(orderOf(kDisplayTiling, 32, ARRAY_1D_TILED_THIN1), "x0 x1 y0 x2 y1 y2 ");
  EXPECT_EQ(orderOf(kDisplayTiling, 64, ARRAY_1D_TILED_THICK), "x0 y0 x1 x2 y1 y2 ");
  EXPECT_EQ(orderOf(kDepthTiling, 128, ARRAY_2D_TILED_THIN1), "x0 y0 x1 y1 x2 y2 ");
  EXPECT_EQ(orderOf(kThinTiling, 8, ARRAY_2D_TILED_THICK), "x0 y0 x1 y1 x2 y2 z0 z1 ");
  EXPECT_EQ(orderOf(kThickTiling, 16, ARRAY_3D_TILED_XTHICK), "x0 y0 x1 y1 z0 z1 x2 y2 z2 ");
  EXPECT_EQ(orderOf(kThickTiling, 32, ARRAY_1D_TILED_THICK), "x0 y0 x1 z0 y1 z1 x2 y2 ");
  EXPECT_EQ(orderOf(kThickTiling, 64, ARRAY_1D_TILED_THICK), "x0 y0 z0 x1 y1 z1 x2 y2 ");

  EXPECT_EQ(orderOf(kThickTiling, 32, ARRAY_2D_TILED_THIN1), "");
  EXPECT_EQ(orderOf(kDisplayTiling, 128, ARRAY_2D_TILED_THIN1), "");
  EXPECT_EQ(orderOf(kRotatedTiling, 32, ARRAY_2D_TILED_THIN1), "");
}

// The buffers end with the tile and start one byte off, so the sanitizers see any other access.
void expectKernelsFollowTheOrder(MicroTileMode mode, uint32_t bits) {
  // Wider than the tile by three elements a row, and by one row of 11 a slice, so a kernel that
  // ignores a pitch writes into the gaps.
  constexpr uint32_t kPitch = 11;
  constexpr uint32_t kSlicePitch = 99;
  const uint32_t size = bits / 8;
  const uint32_t slices = mode == kThickTiling ? 4 : 1;
  const ArrayMode arrayMode = slices > 1 ? ARRAY_1D_TILED_THICK : ARRAY_1D_TILED_THIN1;
  // Ends with the last element of the last row: a thick tile of 32 bits takes 1 + (3 * 99 + 7 * 11
  // + 8) * 4 = 1529 bytes.
  const Bytes image = noise(1 + ((slices - 1) * kSlicePitch + 7 * kPitch + 8) * size);
  Bytes tile(1 + 64 * slices * size, kUntouched);
  Bytes restored(image.size(), kUntouched);

  // Starting from copies of the filler makes the comparison cover the first byte and the gaps too.
  Bytes expectedTile = tile;
  Bytes expectedImage = restored;
  forEachElement({.right = 8, .bottom = 8, .back = slices}, [&](auto x, auto y, auto z) {
    const size_t inImage = 1 + (x + y * kPitch + z * kSlicePitch) * size;
    const size_t inTile = 1 + computeMicroTileElementIndex(x, y, z, bits, mode, arrayMode) * size;
    std::memcpy(&expectedTile[inTile], &image[inImage], size);
    std::memcpy(&expectedImage[inImage], &image[inImage], size);
  });

  selectTileKernel(mode, bits)(&tile[1], &image[1], kPitch, kSlicePitch);
  EXPECT_EQ(tile, expectedTile);
  // Reads the expected tile, not the one just written, so a wrong tiling kernel can neither hide
  // nor cause a failure here.
  selectDetileKernel(mode, bits)(&restored[1], &expectedTile[1], kPitch, kSlicePitch);
  EXPECT_EQ(restored, expectedImage);
}

TEST(Kernels, ExistForEveryOrderAndFollowIt) {
  for (const auto mode :
       {kDisplayTiling, kThinTiling, kDepthTiling, kRotatedTiling, kThickTiling}) {
    for (const uint32_t bits : {4, 8, 16, 24, 32, 64, 128}) {
      SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", bits " << bits);
      const bool exists = mode != kRotatedTiling && bits != 4 && bits != 24 &&
                          (mode != kDisplayTiling || bits != 128);
      // Stops the test on a mismatch, since the calls below would otherwise go through a null
      // pointer.
      ASSERT_EQ(selectTileKernel(mode, bits) != nullptr, exists);
      ASSERT_EQ(selectDetileKernel(mode, bits) != nullptr, exists);
      if (exists) {
        expectKernelsFollowTheOrder(mode, bits);
      }
    }
  }
}

// The starts follow from the element order. With 8-byte elements the thin order begins x0 y0 x1,
// so the first eight elements fill 4 x 2; y1 then leads to 0,2 and x2 to 4,0. Display order with 4
// bytes fills whole pairs of rows.
TEST(ChunkTable, NamesTheFirstElementOfEachChunk) {
  const auto chunksOf = [](MicroTileMode mode, uint32_t bytes) {
    const MicroTileChunks& chunks = kMicroTileChunkTable.get(mode, bytes);
    std::ostringstream text;
    for (const auto& first : std::span(chunks.entries).first(chunks.count)) {
      text << +first.dx << ',' << +first.dy << ' ';
    }
    return text.str();
  };
  EXPECT_EQ(chunksOf(kThinTiling, 8), "0,0 0,2 4,0 4,2 0,4 0,6 4,4 4,6 ");
  EXPECT_EQ(chunksOf(kDisplayTiling, 4), "0,0 0,2 0,4 0,6 ");
  EXPECT_EQ(chunksOf(kDisplayTiling, 16), "");
}

TEST(ElementCopier, MovesOnlyItsPartAndOnlyKnownSizes) {
  const auto parameters = level(kThin1d, 8, 16, 16);
  const MicroTiler tiler(&parameters);
  const SurfaceRegion origin = {2, 1, 0, 10, 2, 1};
  const SurfaceRegion part = {3, 1, 0, 9, 2, 1};
  const Bytes image = {2, 3, 4, 5, 6, 7, 8, 9};
  Bytes tiled(256);

  tileElements(&tiler, 0, 8, 8, tiled.data(), image.data(), origin, part, 12);
  EXPECT_EQ(tiled, Bytes(256));
  const SurfaceRegion overlong = {3, 1, 0, 9, 2, 0x80000000};  // a side of 2^31 is empty
  tileElements(&tiler, 0, 8, 8, tiled.data(), image.data(), origin, overlong, 1);
  EXPECT_EQ(tiled, Bytes(256));

  // By the order x0 y0 x1 y1 x2 y2, (3, 1) is at 1 + 2 + 4 = 7 and (8, 1) at 64 + 2 = 66, in the
  // next tile. Index 6 is (2, 1), which the image holds but the part leaves out.
  tileElements(&tiler, 0, 8, 8, tiled.data(), image.data(), origin, part, 1);
  EXPECT_EQ((Bytes{tiled[6], tiled[7], tiled[18], tiled[19], tiled[22], tiled[23], tiled[66]}),
            (Bytes{0, 3, 4, 5, 6, 7, 8}));
  Bytes restored(8, kUntouched);
  detileElements(&tiler, 0, 8, 8, restored.data(), tiled.data(), origin, part, 1);
  EXPECT_EQ(restored, (Bytes{kUntouched, 3, 4, 5, 6, 7, 8, kUntouched}));
}

TEST(SplitRegion, GivesWholeTilesAndThenTheEdges) {
  using Regions = std::vector<SurfaceRegion>;
  const auto piecesOf = [](SurfaceRegion region, uint32_t thickness) {
    RegionSplit split;
    splitRegion(&split, region, thickness);
    Regions pieces(split.edges, split.edges + split.edgeCount);
    pieces.insert(pieces.begin(), split.inner);
    return pieces;
  };
  EXPECT_EQ(piecesOf({8, 0, 4, 24, 8, 8}, 4), (Regions{{8, 0, 4, 24, 8, 8}}));
  EXPECT_EQ(piecesOf({3, 5, 0, 16, 16, 1}, 1),
            (Regions{{8, 8, 0, 16, 16, 1}, {3, 5, 0, 8, 16, 1}, {8, 5, 0, 16, 8, 1}}));
  // The edges share no element: left and right take the full height and depth, top and bottom what
  // lies between them, front and back only the inner rectangle. The inner 256 and the edges' 672,
  // 96, 288, 96, 64 and 64 add up to 16 * 16 * 6 = 1536.
  EXPECT_EQ(piecesOf({1, 2, 3, 17, 18, 9}, 4), (Regions{{8, 8, 4, 16, 16, 8},
                                                        {1, 2, 3, 8, 18, 9},
                                                        {16, 2, 3, 17, 18, 9},
                                                        {8, 2, 3, 16, 8, 9},
                                                        {8, 16, 3, 16, 18, 9},
                                                        {8, 8, 3, 16, 16, 4},
                                                        {8, 8, 8, 16, 16, 9}}));
  // The last holds 2^31 whole tiles in a row, which as a signed side is none.
  for (const SurfaceRegion small :
       {SurfaceRegion{0, 0, 0, 16, 16, 3}, SurfaceRegion{0xFFFFFFF9, 0, 0, 0xFFFFFFFF, 8, 4},
        SurfaceRegion{3, 0, 0, 0x80000008, 8, 4}}) {
    // Without a whole tile the region comes back as its own single edge. The first is three slices
    // deep where a tile needs four; rounding the second's left side up to a multiple of 8 gives
    // 2^32, which is 0 in 32 bits.
    EXPECT_EQ(piecesOf(small, 4), (Regions{{}, small}));
  }
}

}  // namespace
}  // namespace qev::gpu::test
