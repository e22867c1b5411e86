#include "detector/local_search.h"

#include <algorithm>

#include "frame/numeric.h"

namespace qev::face {
namespace {

// Keeps rounding from losing the last scale.
constexpr float kLastScaleSlack = 0.999f;

// The searched region along one axis.
struct Extent {
  float start;  // fractions of the image
  float size;
  int64_t firstPixel;
  int64_t pixelCount;
  int64_t clippedPixels;  // cut off by an edge; by the far one, if both cut

  // Windows may hang over an edge as far as the region did.
  int32_t margin(int32_t configured) const {
    return static_cast<int32_t>(std::min<int64_t>({clippedPixels, configured, kMaxScanMargin}));
  }
};

Extent expandAndClip(float boxStart, float boxSize, float expansion, int32_t imageSize) {
  const auto pixels = static_cast<float>(imageSize);
  Extent extent = {};
  extent.start = boxStart - boxSize * (expansion - 1) * 0.5f;
  extent.size = boxSize * expansion;
  extent.firstPixel = truncateToInt(extent.start * pixels + 0.5f);
  const int64_t endPixel = truncateToInt((extent.start + extent.size) * pixels + 0.5f);

  if (extent.firstPixel < 0) {
    extent.clippedPixels = -extent.firstPixel;
    extent.firstPixel = 0;
    extent.start = 0;
  }
  if (endPixel > imageSize) {
    extent.clippedPixels = endPixel - imageSize;
  }
  extent.pixelCount = std::min<int64_t>(endPixel, imageSize) - extent.firstPixel;
  if (extent.clippedPixels > 0) {
    extent.size = static_cast<float>(extent.pixelCount) / pixels;
  }
  return extent;
}

// `ownScale` makes the box as wide as the window.
void chooseScales(ScanPlan& plan, float ownScale, float factor) {
  if (factor == 0) {
    plan.largestScale = std::min(1.0f, ownScale);
    plan.smallestScale = plan.largestScale;
    return;
  }
  const float nextLarger = ownScale / factor;
  plan.largestScale = std::min(1.0f, nextLarger);
  plan.smallestScale = factor * (nextLarger > 1 ? factor : ownScale) * kLastScaleSlack;
}

}  // namespace

std::optional<ScanPlan> planLocalSearch(const ConstPlane& image, const Rect& box,
                                        int32_t windowWidth, const LocalSearchSettings& settings) {
  if (!allFinite(box.x, box.y, box.width, box.height)) {
    return std::nullopt;
  }
  // The region must also hold the larger face that the next scale looks for.
  const float shrink = settings.scaleFactor != 0 ? settings.scaleFactor : 1;
  const Extent columns = expandAndClip(box.x, box.width, settings.expandX / shrink, image.width);
  const Extent rows = expandAndClip(box.y, box.height, settings.expandY / shrink, image.height);
  if (columns.pixelCount <= 0 || rows.pixelCount <= 0) {
    return std::nullopt;
  }

  ScanPlan plan;
  plan.image = image.region(saturate(columns.firstPixel), saturate(rows.firstPixel),
                            saturate(columns.pixelCount), saturate(rows.pixelCount));
  plan.region = {columns.start, rows.start, columns.size, rows.size};
  plan.grid = settings.grid;
  plan.grid.marginX = columns.margin(settings.grid.marginX);
  plan.grid.marginY = rows.margin(settings.grid.marginY);
  const float boxPixels = box.width * static_cast<float>(image.width);
  chooseScales(plan, static_cast<float>(windowWidth) / boxPixels, settings.scaleFactor);
  return plan;
}

}  // namespace qev::face
