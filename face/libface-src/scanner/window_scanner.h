#pragma once

#include <cstdint>
#include <span>

#include "classifiers/strong_classifier.h"
#include "frame/engine_result.h"
#include "frame/unaligned.h"
#include "frame/work_arena.h"
#include "image/plane.h"
#include "scanner/scan_hit.h"
#include "scanner/window_fetcher.h"

namespace qev::face {

inline constexpr int32_t kMaxScanMargin = 10;

// Where windows are placed, in pixels of the image at the scale being scanned.
struct ScanGrid {
  int32_t stepX = 2;  // at least 1
  int32_t stepY = 2;
  int32_t marginX = 0;  // how far a window may hang over an edge: 0 to kMaxScanMargin
  int32_t marginY = 0;
  int32_t startX = 0;  // the first position, before the margin is taken off; not negative
  int32_t startY = 0;
};

// One level of the pyramid: the caller's image, or a halving of the level before.
struct ScanLevel {
  const uint8_t* pixels;
  int32_t width;
  int32_t height;
  int32_t stride;
  float scale;
};
static_assert(sizeof(ScanLevel) == 24);

// Runs a classifier over every window of an image at a series of scales, and lists the windows
// that it accepts, column by column.
//
//   setClassifier, setGrid, attachWork
//   prepare, then scanScale or scanScales any number of times, then finish   (for each image)
//   detachWork
class WindowScanner {
 public:
  // What `prepare` needs for scales up to 1. The window is at least 2 pixels wide.
  static uint64_t workSize(int32_t width, int32_t height, int32_t windowWidth, bool featurePlanes);

  void setClassifier(const StrongClassifier* classifier) { classifier_ = classifier; }
  void setGrid(const ScanGrid& grid) { grid_ = grid; }
  bool attachWork(int32_t size, uint8_t* buffer) { return arena_.attach(size, buffer); }
  void detachWork();

  // Builds the pyramid down to `smallestScale`. No scan may exceed `largestScale`, and one above 1
  // needs more memory than `workSize` says. Fails with kNoModel or the arena's results.
  EngineResult prepare(const ConstPlane& image, float smallestScale, float largestScale = 1);

  // kStop if the window does not fit the image at this scale, or no level serves the scale.
  EngineResult scanScale(float scale, HitList& hits);

  // Multiplies the scale by `factor`, which is below 1, until it is below `lastScale` or stops.
  EngineResult scanScales(float firstScale, float factor, float lastScale, HitList& hits);

  void finish();

 private:
  std::span<Unaligned<ScanLevel>> levels() const;
  void buildPyramid(const ConstPlane& image, float smallestScale);
  void scanLevel(const ConstPlane& image, HitList& hits) const;
  void scanColumn(const ConstPlane& image, const uint8_t* strip, int32_t x, HitList& hits) const;

  const StrongClassifier* classifier_ = nullptr;
  WindowFetcher fetcher_;
  ScanGrid grid_;
  WorkArena arena_;
  std::span<uint8_t> strip_;
  std::span<uint8_t> levelTable_;
  std::span<uint8_t> pyramid_;     // the halved levels, and behind the last of them the level image
  uint8_t* levelImage_ = nullptr;  // the image resampled to the scale being scanned
  int32_t levelCount_ = 0;
};

}  // namespace qev::face
