/*
 * Finds objects of many sizes by sliding a window of fixed size over an image at falling scales.
 * `prepare` splits the work memory into the strip, the level table and the pyramid, and builds the
 * halved levels. Each scale then picks a level, resamples it into the space behind the pyramid if
 * its size does not fit, and walks the strip across it column by column, adding accepted windows
 * to the caller's list. The classifier and the grid must be set before `prepare`, and the caller's
 * image must outlive the scans, since the first level points straight at it.
 */
#include "scanner/window_scanner.h"

#include <algorithm>
#include <cmath>

#include "frame/numeric.h"
#include "image/feature_image.h"
#include "image/resize.h"

namespace qev::face {
namespace {

// A scale this close to a level's is scanned on that level as it is.
constexpr float kScaleTolerance = 0.0005f;
constexpr uint64_t kBlockGranule = 16;

struct Size {
  int32_t width;
  int32_t height;

  // Widened before the product, which could overflow 32 bits.
  uint64_t area() const { return static_cast<uint64_t>(width) * height; }
  Size halved() const { return {halfRoundedUp(width), halfRoundedUp(height)}; }
  Size scaled(double scale) const {
    return {truncateToInt(scale * width), truncateToInt(scale * height)};
  }
  bool holdsSquare(int32_t side) const { return width >= side && height >= side; }
  bool operator==(const Size&) const = default;
};

struct WorkLayout {
  uint64_t strip;
  uint64_t levelTable;
  uint64_t pyramid;  // with the level image

  uint64_t total() const { return strip + levelTable + pyramid; }
};

// Allows for the largest margins, so the size holds for whatever valid grid is set. An image of
// 100 by 50 with a window of 20 has 70 rows and 120 columns: 69 * 20 + 120 = 1500 pixels, which is
// 70 rows of 20 and a travel of 100.
uint64_t stripSizeFor(Size image, int32_t windowWidth, bool featurePlanes) {
  const uint64_t rows = static_cast<uint64_t>(image.height) + 2 * kMaxScanMargin;
  const uint64_t columns = static_cast<uint64_t>(image.width) + 2 * kMaxScanMargin;
  // The strip's rows, and its travel of `columns` less one window.
  const uint64_t pixels = (rows - 1) * windowWidth + columns;
  return roundUp(pixels * bytesPerPixel(featurePlanes), kBlockGranule);
}

WorkLayout layOutWork(Size image, int32_t windowWidth, bool featurePlanes, float largestScale) {
  uint64_t tableEntries = 2;  // the image itself, and one to spare
  uint64_t levelBytes = 0;
  // Must allow for at least the levels that `buildPyramid` makes. Halves round up, so a side of 1
  // stays 1, and the loop ends only because the window is at least 2 pixels wide.
  for (Size level = image.halved(); level.holdsSquare(windowWidth); level = level.halved()) {
    ++tableEntries;
    levelBytes += level.area();
  }
  const uint64_t levelTable = tableEntries * sizeof(ScanLevel);
  if (largestScale > 1) {
    const Size enlarged = image.scaled(largestScale);
    return {stripSizeFor(enlarged, windowWidth, featurePlanes), levelTable,
            levelBytes + enlarged.area()};
  }
  // Levels round up, so they can exceed a third of the image. But a resampled image is at least a
  // row and a column smaller than the original, which makes up for that.
  return {stripSizeFor(image, windowWidth, featurePlanes), levelTable,
          roundUp(image.area() / 3, kBlockGranule) + roundUp(image.area(), kBlockGranule)};
}

ScanLevel levelOf(const ConstPlane& plane, float scale) {
  return {plane.pixels, plane.width, plane.height, plane.stride, scale};
}

ConstPlane planeOf(const ScanLevel& level) {
  return {level.pixels, level.width, level.height, level.stride};
}

Size sizeOf(const ConstPlane& plane) { return {plane.width, plane.height}; }

float fraction(int64_t part, int32_t whole) {
  return static_cast<float>(part) / static_cast<float>(whole);
}

}  // namespace

uint64_t WindowScanner::workSize(int32_t width, int32_t height, int32_t windowWidth,
                                 bool featurePlanes) {
  return layOutWork({width, height}, windowWidth, featurePlanes, 1).total();
}

// Finishes first, while the arena still has the buffer that the blocks came from.
void WindowScanner::detachWork() {
  finish();
  arena_.reset();
}

EngineResult WindowScanner::prepare(const ConstPlane& image, float smallestScale,
                                    float largestScale) {
  if (classifier_ == nullptr) {
    return EngineResult::kNoModel;
  }
  const int32_t windowWidth = classifier_->windowWidth();
  const bool featurePlanes = classifier_->hasFeaturePlanes();
  // The total is checked before anything is allocated, so a failure here leaves the blocks of this
  // scanner untouched.
  const WorkLayout layout = layOutWork(sizeOf(image), windowWidth, featurePlanes, largestScale);
  if (const EngineResult result = arena_.check(layout.total()); result != EngineResult::kOk) {
    return result;
  }
  strip_ = arena_.allocate(layout.strip);
  levelTable_ = arena_.allocate(layout.levelTable);
  pyramid_ = arena_.allocate(layout.pyramid);
  fetcher_ = WindowFetcher(windowWidth, featurePlanes);
  // The fetcher keeps its own copy of this margin, while the scan reads the grid again. A grid
  // with another `marginY` must therefore be set before `prepare`, or rows and boxes no longer
  // match the padding.
  fetcher_.setMargins(grid_.marginY);
  buildPyramid(image, smallestScale);
  return EngineResult::kOk;
}

// Releases the blocks in the reverse of the order in which they were allocated. With no levels
// left, a later `scanScale` returns kStop.
void WindowScanner::finish() {
  arena_.release(pyramid_);
  arena_.release(levelTable_);
  arena_.release(strip_);
  levelImage_ = nullptr;
  levelCount_ = 0;
}

std::span<Unaligned<ScanLevel>> WindowScanner::levels() const {
  return {reinterpret_cast<Unaligned<ScanLevel>*>(levelTable_.data()),
          static_cast<size_t>(levelCount_)};
}

void WindowScanner::buildPyramid(const ConstPlane& image, float smallestScale) {
  const auto addLevel = [this](const ScanLevel& level) {
    // Counted first, because `levels` takes its length from the count and `back` must be the new
    // entry.
    ++levelCount_;
    levels().back() = level;
  };
  addLevel(levelOf(image, 1));
  uint8_t* storage = pyramid_.data();
  ConstPlane previous = image;
  // Goes on until a level is at or below the smallest scale: 0.3 gives levels of 1, 0.5 and 0.25.
  // It ends sooner if the next half could not hold a window.
  for (float scale = 1; scale > smallestScale;) {
    const Size size = sizeOf(previous).halved();
    if (!size.holdsSquare(classifier_->windowWidth())) {
      break;
    }
    const Plane level = Plane::packed(storage, size.width, size.height);
    resizeHalfOrBilinear(level, previous);
    scale /= 2;
    addLevel(levelOf(level, scale));
    storage += size.area();
    previous = level;
  }
  // What remains of the block takes the resampled image, and each scale that needs one overwrites
  // the last.
  levelImage_ = storage;
}

EngineResult WindowScanner::scanScales(float firstScale, float factor, float lastScale,
                                       HitList& hits) {
  if (firstScale < lastScale) {
    return EngineResult::kOk;
  }
  float scale = firstScale;
  do {
    if (const EngineResult result = scanScale(scale, hits); result != EngineResult::kOk) {
      // Scales only fall from here, so one that no longer fits or has no level ends the series
      // normally.
      return result == EngineResult::kStop ? EngineResult::kOk : result;
    }
    scale *= factor;
  } while (scale >= lastScale);
  return EngineResult::kOk;
}

EngineResult WindowScanner::scanScale(float scale, HitList& hits) {
  if (classifier_ == nullptr) {
    return EngineResult::kNoModel;
  }
  // The smallest level that is not smaller than the scale asks for.
  const auto source = std::ranges::find_if(levels(), [scale](const ScanLevel& level) {
    // Levels run from large to small, and the first match wins. A scale of 0.6 passes 0.5005 and
    // takes the full image; 0.5 does not, and takes the half. With no level below the half, 0.2
    // fails 0.2505 too and stops.
    return scale > 0.5f * level.scale + kScaleTolerance;
  });
  if (source == levels().end()) {
    return EngineResult::kStop;
  }
  // Taken from the full image, not from the level, so the rounding of the halvings does not add
  // up.
  const Size target = sizeOf(planeOf(levels().front())).scaled(scale);
  if (target.width < classifier_->windowWidth() || target.height < classifier_->windowHeight()) {
    return EngineResult::kStop;
  }

  const ScanLevel level = *source;
  // A level within the tolerance is used even if its size differs: a width of 101 halves to 51,
  // while 0.5 asks for 50.
  if (std::abs(scale - level.scale) < kScaleTolerance || sizeOf(planeOf(level)) == target) {
    scanLevel(planeOf(level), hits);
  } else {
    const Plane resampled = Plane::packed(levelImage_, target.width, target.height);
    resizeImage(resampled, planeOf(level));
    scanLevel(resampled, hits);
  }
  return EngineResult::kOk;
}

void WindowScanner::scanLevel(const ConstPlane& image, HitList& hits) const {
  const int32_t firstX = grid_.startX - grid_.marginX;
  // A width of 100, a window of 20 and a margin of 4 let x run from -4 to 84, a travel of 88.
  const int32_t lastX = image.width - classifier_->windowWidth() + grid_.marginX;
  if (firstX > lastX) {
    return;
  }
  const int32_t travel = lastX - firstX;
  fetcher_.begin(image, strip_.first(fetcher_.stripSize(image.height, travel)), firstX);
  // Counts in 64 bits so that the last step cannot overflow. `stepX` must be at least 1 for the
  // loop to end.
  for (int64_t moved = 0; moved <= travel; moved += grid_.stepX) {
    const int32_t x = firstX + static_cast<int32_t>(moved);
    uint8_t* start = strip_.data() + moved * fetcher_.pixelSize();
    fetcher_.advance(image, start, x, grid_.stepX);
    scanColumn(image, start, x, hits);
  }
}

void WindowScanner::scanColumn(const ConstPlane& image, const uint8_t* strip, int32_t x,
                               HitList& hits) const {
  const StrongClassifier& classifier = *classifier_;
  const int32_t windowHeight = classifier.windowHeight();
  // Rows count from the top of the padding, so the image's y is `row - marginY`. With a height of
  // 60, a window of 20 and a margin of 4, the last row is 48: y is 44, and the window ends 4 rows
  // below the image.
  const int64_t lastRow = int64_t{image.height} - windowHeight + 2 * grid_.marginY;
  const ptrdiff_t rowSize = fetcher_.rowSize();
  for (int64_t row = grid_.startY; row <= lastRow; row += grid_.stepY) {
    const TreeResult result = classifier.evaluate(strip + row * rowSize);
    if (result.label >= 0) [[unlikely]] {
      // Fractions of the scanned image make hits from different scales comparable.
      const Rect box = {fraction(x, image.width), fraction(row - grid_.marginY, image.height),
                        fraction(classifier.windowWidth(), image.width),
                        fraction(windowHeight, image.height)};
      hits.append({box, result.score, static_cast<uint16_t>(result.label), 1});
    }
  }
}

}  // namespace qev::face
