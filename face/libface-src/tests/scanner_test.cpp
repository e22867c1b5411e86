/*
 * Checks the window scanner against a slow reference that cuts out each window pixel by pixel. A
 * recording classifier accepts and copies the windows it is shown, so both their content and their
 * order can be compared, at full size and at reduced or enlarged scales. The remaining tests cover
 * overlap, suppression and merging of hits, with boxes small enough to work out by hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "image/feature_image.h"
#include "image/resize.h"
#include "planes.h"
#include "prepared_tree.h"
#include "scanner/overlap.h"
#include "scanner/window_scanner.h"

namespace qev::face::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::FloatEq;

using Window = std::vector<uint8_t>;
// The value expected in a window wherever it lies beyond the image, in plain pixels and feature
// planes alike.
constexpr uint8_t kPadding = 0xc0;

// Accepts every window, and keeps a copy of it.
class Recorder final : public StrongClassifier {
 public:
  int32_t nominalSize() const override { return 0; }
  TreeResult evaluate(const uint8_t* window) const override {
    // With feature planes a pixel takes several bytes, so the copy has to be sized by the model
    // and not by the window area alone.
    const int32_t size = windowWidth() * windowHeight() * bytesPerPixel(hasFeaturePlanes());
    windows.emplace_back(window, window + size);
    // The score is the number of the window, counted from 1, which lets a test match a hit to its
    // window. Clearing the list restarts the count.
    return {static_cast<int32_t>(windows.size()), 3};
  }

  // Mutable because evaluate() is const but has to record.
  mutable std::vector<Window> windows;
};

struct HitStore {
  explicit HitStore(size_t capacity = 4096) : memory(capacity * HitPool::kNodeSize) {}

  // The order of these three matters: the pool is built on the memory, and the list on the pool.
  std::vector<uint8_t> memory;
  HitPool pool{memory};
  HitList hits{pool};
};

// A scanner in exactly the work memory that it asks for.
struct Scan : HitStore {
  Scan(const Image& image, const TreeSpec& window, const ScanGrid& grid, uint8_t fill = 0)
      : tree(window),
        work(WindowScanner::workSize(image.width, image.height, window.windowWidth,
                                     window.featurePlanes),
             fill) {
    // The classifier needs its model, and the scanner needs classifier and work memory, before
    // prepare(), which otherwise returns kNoModel or kNoWork.
    recorder.setModel(&tree.model());
    scanner.setClassifier(&recorder);
    scanner.setGrid(grid);
    scanner.attachWork(work.size(), work.data());
    EXPECT_EQ(scanner.prepare(planeOf(image), 0), EngineResult::kOk);
  }

  // Returns only the windows of this scale, as a copy that outlives the Scan. Earlier windows and
  // hits are dropped first, so scores start at 1 again.
  std::vector<Window> windowsAt(float scale) {
    recorder.windows.clear();
    hits.clear();
    EXPECT_EQ(scanner.scanScale(scale, hits), EngineResult::kOk);
    return recorder.windows;
  }

  PreparedTree tree;
  OddBuffer work;
  Recorder recorder;
  WindowScanner scanner;
};

struct Placement {
  int32_t x;
  int32_t y;
};

// Lists window corners column by column, from top to bottom in each, the order in which the
// scanner is expected to report them. For a width of 31, a window of 11, step 2, start 28 and
// margin 5, x runs over 23 and 25, because a window may end at 36 at most.
std::vector<Placement> placements(const Image& image, const TreeSpec& window,
                                  const ScanGrid& grid) {
  std::vector<Placement> all;
  for (int32_t x = grid.startX - grid.marginX; x + window.windowWidth <= image.width + grid.marginX;
       x += grid.stepX) {
    for (int32_t y = grid.startY - grid.marginY;
         y + window.windowHeight <= image.height + grid.marginY; y += grid.stepY) {
      all.push_back({x, y});
    }
  }
  return all;
}

// The column from which a window at `x` is padded: the image's edge, or the first column of the
// step that crossed it.
int32_t paddedFrom(int32_t x, const Image& image, int32_t windowWidth, const ScanGrid& grid) {
  // The first stop to cross the edge decides, since later ones end further right. With start 0,
  // margin 5 and step 9, windows of 11 over 31 columns stop at -5, 4, 13 and 22; the last ends at
  // 33, so padding begins at 24, well before the edge. If the very first stop already crosses, the
  // minimum keeps the image's width.
  int32_t column = image.width;
  for (int32_t stop = grid.startX - grid.marginX; stop <= x; stop += grid.stepX) {
    if (stop + windowWidth > image.width) {
      column = std::min(column, stop + windowWidth - grid.stepX);
    }
  }
  return column;
}

std::vector<Window> extractWindows(const Image& image, const TreeSpec& window,
                                   const ScanGrid& grid) {
  std::vector<Window> windows;
  for (const auto [left, top] : placements(image, window, grid)) {
    const int32_t end = paddedFrom(left, image, window.windowWidth, grid);
    Window& pixels = windows.emplace_back();
    for (int32_t y = top; y < top + window.windowHeight; ++y) {
      for (int32_t x = left; x < left + window.windowWidth; ++x) {
        // Only the right side uses the earlier column; the left, top and bottom are padded exactly
        // from the image's edge.
        const bool inside = x >= 0 && x < end && y >= 0 && y < image.height;
        pixels.push_back(inside ? image.at(x, y) : kPadding);
      }
    }
  }
  return windows;
}

// Covers steps larger than the window, margins on either axis, and grids without room: with margin
// 2 and start 31 a window would run from 29 to 40, past the limit of 33, so none is expected.
const ScanGrid kGrids[] = {
    {},
    {.stepX = 1, .stepY = 3},
    {.stepX = 5, .stepY = 2, .startX = 3, .startY = 4},
    {.stepX = 13, .stepY = 11},
    {.stepX = 1, .stepY = 7, .marginX = 10, .marginY = 10},
    {.stepX = 3, .stepY = 2, .marginX = 4},
    {.stepX = 2, .stepY = 1, .marginY = 3},
    {.stepX = 9, .stepY = 4, .marginX = 5, .marginY = 2},
    {.stepX = 25, .stepY = 5, .marginX = 5, .marginY = 1},
    {.stepX = 2, .stepY = 5, .marginX = 5, .startX = 28},
    {.marginX = 2, .startX = 31},
    {.startY = 23},
};

TEST(Scanner, PresentsTheWindowsThatPlainExtractionGives) {
  const Image image = randomImage(31, 23);
  const TreeSpec window = {.windowWidth = 11, .windowHeight = 9};
  for (const ScanGrid& grid : kGrids) {
    // The loop variable is a reference into the array, so the difference is the index of the grid.
    SCOPED_TRACE(&grid - kGrids);
    Scan scan(image, window, grid);
    EXPECT_TRUE(scan.windowsAt(1) == extractWindows(image, window, grid));

    const std::vector<Placement> expected = placements(image, window, grid);
    ASSERT_EQ(scan.hits.size(), std::ssize(expected));
    int32_t index = 0;
    for (const ScanHit& hit : scan.hits) {
      const auto [x, y] = expected[index++];
      // The index has already been raised, so it equals the score that the Recorder gave, counted
      // from 1. The box is in fractions of the image, 3 is the Recorder's second value, and the
      // last 1 is the count of a hit not yet merged.
      ASSERT_THAT(hit,
                  FieldsAre(FieldsAre(x / 31.0f, y / 23.0f, 11 / 31.0f, 9 / 23.0f), index, 3, 1));
    }
  }
}

// Compares the blocks that lie wholly in the window and in the image, and the padding.
void expectFeatures(const Window& actual, const Window& pixels, Placement place, int32_t side,
                    const std::function<bool(int32_t, int32_t)>& isInside) {
  Window expected(actual.size());
  buildFeatureImage(ConstPlane::packed(pixels.data(), side, side), expected.data(), 4 * side, side);
  for (int32_t byte = 0; byte < std::ssize(actual); ++byte) {
    const int32_t x = byte / 4 % side;
    const int32_t y = byte / 4 / side;
    // The four bytes of a pixel belong to blocks with sides of 1, 2, 4 and 8, which extend 0, 1, 3
    // and 7 pixels to the right and down.
    const int32_t reach = (1 << byte % 4) - 1;
    if (!isInside(place.x + x, place.y + y)) {
      ASSERT_EQ(actual[byte], kPadding) << byte;
    } else if (x + reach < side && y + reach < side &&
               isInside(place.x + x + reach, place.y + y + reach)) {
      // The inside area is a rectangle, so testing the first and the last pixel of the block is
      // enough.
      ASSERT_EQ(actual[byte], expected[byte]) << byte;
    }
  }
}

TEST(Scanner, PresentsFeatureWindowsThatOweNothingToOldMemory) {
  const Image image = randomImage(31, 23);
  const TreeSpec window = {.windowWidth = 11, .windowHeight = 11, .featurePlanes = true};
  for (const ScanGrid& grid : kGrids) {
    SCOPED_TRACE(&grid - kGrids);
    // The same scan runs over work memory filled with 0x00 and then with 0xff. A byte that was
    // read before it was written would make the two results differ.
    const std::vector<Window> windows = Scan(image, window, grid, 0x00).windowsAt(1);
    EXPECT_TRUE(windows == Scan(image, window, grid, 0xff).windowsAt(1));

    const std::vector<Window> pixels = extractWindows(image, window, grid);
    const std::vector<Placement> places = placements(image, window, grid);
    ASSERT_EQ(windows.size(), pixels.size());
    // An ASSERT in expectFeatures() returns only from that function, so the loop has to look for
    // the failure itself.
    for (size_t i = 0; i < windows.size() && !HasFailure(); ++i) {
      const int32_t end = paddedFrom(places[i].x, image, 11, grid);
      expectFeatures(windows[i], pixels[i], places[i], 11, [&](int32_t x, int32_t y) {
        return x >= 0 && x < end && y >= 0 && y < image.height;
      });
    }
  }
}

Image resizedTo(const Image& src, int32_t width, int32_t height) {
  Image dst(width, height);
  resizeHalfOrBilinear(planeOf(dst), planeOf(src));
  return dst;
}

TEST(Scanner, TakesEachScaleFromTheNearestLargerLevel) {
  // At this size the levels outgrow a third of the image, and the first scale fills the rest.
  const Image image = randomImage(641, 481);
  const TreeSpec window = {.windowWidth = 6, .windowHeight = 6};
  const ScanGrid grid = {.stepX = 7, .stepY = 60};
  std::vector<Image> levels = {image};
  while (levels.size() < 7) {
    // The reference is used only while the next level is made, before push_back() can move the
    // elements.
    const Image& last = levels.back();
    levels.push_back(resizedTo(last, (last.width + 1) / 2, (last.height + 1) / 2));
  }
  // Sizes are cut to whole pixels: 641 * 0.6 = 384.6 gives 384. Next to one half the level of 321
  // by 241 is expected as it is, not resized to 320 by 240. At 0.3 the source is that half level
  // rather than the full image.
  const std::pair<float, Image> scales[] = {{0.999f, resizedTo(image, 640, 480)},
                                            {0.6f, resizedTo(image, 384, 288)},
                                            {0.5004f, levels[1]},
                                            {0.4998f, levels[1]},
                                            {0.3f, resizedTo(levels[1], 192, 144)},
                                            {1 / 64.0f, levels[6]}};
  Scan scan(image, window, grid);
  for (const auto& [scale, expected] : scales) {
    EXPECT_TRUE(scan.windowsAt(scale) == extractWindows(expected, window, grid)) << scale;
  }
  // 481 * 0.012 leaves 5 whole rows, fewer than the 6 of the window, so the scan reports that it
  // has reached the end.
  EXPECT_EQ(scan.scanner.scanScale(0.012f, scan.hits), EngineResult::kStop);
}

TEST(Scanner, ScansDownToTheLastScaleOrTheWindow) {
  const Image image(64, 64);
  // A step as large as the image leaves one window for each scale, hence one hit.
  Scan scan(image, {.windowWidth = 8, .windowHeight = 8}, {.stepX = 64, .stepY = 64});
  const auto widthsScanned = [&](float first, float last) {
    scan.hits.clear();
    EXPECT_EQ(scan.scanner.scanScales(first, 0.5f, last, scan.hits), EngineResult::kOk);
    std::vector<float> widths;
    for (const ScanHit& hit : scan.hits) {
      // The box width is 8 divided by the width of the scaled image, so this recovers that width:
      // 8 / 0.25 = 32.
      widths.push_back(8 / hit.box.width);
    }
    return widths;
  };
  // At 8 the window just fills the image; half of that could not hold it.
  EXPECT_THAT(widthsScanned(1, 0), ElementsAre(64, 32, 16, 8));
  // The last scale is itself scanned. When the first is already below the last, the result is
  // empty but still kOk.
  EXPECT_THAT(widthsScanned(1, 0.5f), ElementsAre(64, 32));
  EXPECT_THAT(widthsScanned(0.5f, 0.6f), ElementsAre());

  // The pyramid ends at the smallest scale that it was prepared for.
  scan.scanner.finish();
  ASSERT_EQ(scan.scanner.prepare(planeOf(image), 0.5f), EngineResult::kOk);
  EXPECT_THAT(widthsScanned(1, 0), ElementsAre(64, 32));
}

TEST(Scanner, EnlargesOnlyWithMemoryForIt) {
  const TreeSpec window = {.windowWidth = 8, .windowHeight = 8};
  const Image small = randomImage(20, 16);
  // The work memory is sized for 40 by 32, which is the small image at twice its size. Three times
  // would need 60 by 48.
  Scan scan(Image(40, 32), window, {});
  scan.scanner.finish();
  EXPECT_EQ(scan.scanner.prepare(planeOf(small), 1, 3), EngineResult::kWorkTooSmall);
  ASSERT_EQ(scan.scanner.prepare(planeOf(small), 1, 2), EngineResult::kOk);
  EXPECT_TRUE(scan.windowsAt(2) == extractWindows(resizedTo(small, 40, 32), window, {}));

  scan.scanner.detachWork();
  EXPECT_EQ(scan.scanner.prepare(planeOf(small), 1), EngineResult::kNoWork);
  // Neither a model nor work memory is set here, and the missing model is what gets reported.
  EXPECT_EQ(WindowScanner().prepare(planeOf(small), 1), EngineResult::kNoModel);
  EXPECT_EQ(WindowScanner().scanScales(1, 0.5f, 0, scan.hits), EngineResult::kNoModel);
}

TEST(Overlap, IsAShareOfEitherRectangle) {
  const Rect large = {0, 0, 8, 8};
  // The two share 1 by 2 pixels, which is 2 / 4 of the small rectangle but only 2 / 64 of the
  // large one. The larger share counts in either order, and it has to exceed the threshold, not
  // just equal it.
  const Rect corner = {7, 6, 2, 2};
  EXPECT_TRUE(rectsOverlap(large, corner, 0.49f));
  EXPECT_TRUE(rectsOverlap(corner, large, 0.49f));
  EXPECT_FALSE(rectsOverlap(large, corner, 0.5f));
  // Apart in both directions, where the two negative lengths would make a positive area.
  EXPECT_FALSE(rectsOverlap(large, {20, 20, 8, 8}, 0));
  // Only widths matter: 12 against 8 passes although the heights are 1 and 8, while 3.9 is less
  // than half of 8.
  EXPECT_TRUE(similarWidth({0, 0, 12, 1}, large));
  EXPECT_FALSE(similarWidth({0, 0, 3.9f, 1}, large));
}

ScanHit hitAt(float x, int32_t score, uint16_t count = 1, float width = 10) {
  return {{x, 0, width, 10}, score, 1, count};
}

TEST(Hits, OnlyAHitThatStaysSuppressesLaterOnes) {
  HitStore store;
  // The second hit covers the first, and the third shares 6 / 10 with it, so both go. The fourth
  // shares 6 / 10 with the third, which is already gone, but only 2 / 10 with the first, so it
  // stays. The order of the list decides, not the score.
  for (const ScanHit& hit : {hitAt(0, 1), hitAt(0, 2), hitAt(4, 3), hitAt(8, 4)}) {
    store.hits.append(hit);
  }
  suppressOverlappingHits(store.hits, 0.5f);
  EXPECT_THAT(std::vector(store.hits.begin(), store.hits.end()),
              ElementsAre(testing::Field(&ScanHit::score, 1), testing::Field(&ScanHit::score, 4)));
}

TEST(Hits, MergeByScoreAndCount) {
  ScanHit pair = hitAt(0, -5, 2);
  mergeHitPair(pair, hitAt(3, 4));
  // The scores times their counts are -10 and 4, with a sum of -6. The expected x of 3 * 4 / 6 = 2
  // and score of 6 / 3 = 2 both follow from its magnitude.
  EXPECT_THAT(pair, FieldsAre(FieldsAre(2, 0, 10, 10), 2, 1, 3));

  HitStore copies;
  for (const ScanHit& hit : {hitAt(0, 30), hitAt(4, 10, 2), hitAt(5.5f, 99), hitAt(0, 99, 1, 30)}) {
    copies.hits.append(hit);
  }
  ScanHit target = hitAt(0, 30);
  mergeHitGroup(target, copies.hits, 0.5f);
  // The hit at 5.5 overlaps too little and the one of width 30 is too wide. The others give x = 4
  // * 20 / (30 + 30 + 20) = 1 and a count of 1 + 1 + 2 = 4, while the score stays at 30.
  EXPECT_THAT(target, FieldsAre(FieldsAre(FloatEq(1), 0, 10, 10), 30, 1, 4));

  HitStore store;
  store.hits.append(hitAt(-4, 30, 0xffff));  // meets only the first copy, and its count wraps to 0
  store.hits.append(hitAt(50, 30));
  mergeHitGroups(store.hits, copies.hits, 0.5f);
  ASSERT_EQ(store.hits.size(), 1);
  // The hit whose count wrapped is removed. The one that met no copy keeps its box and count, but
  // its score is expected to be 0.
  EXPECT_THAT(store.hits.front(), FieldsAre(FieldsAre(50, 0, 10, 10), 0, 1, 1));
}

}  // namespace
}  // namespace qev::face::test
