#pragma once

#include <optional>

#include "frame/geometry.h"
#include "image/plane.h"
#include "scanner/window_scanner.h"

namespace qev::face {

// What one run of the scanner covers.
struct ScanPlan {
  ConstPlane image;  // the caller's image, or a region of it
  Rect region;       // where that lies, in fractions of the caller's image
  ScanGrid grid;
  float largestScale;
  float smallestScale;
};

struct LocalSearchSettings {
  ScanGrid grid;
  float scaleFactor;
  float expandX;  // how much larger than the box the region is, at the box's own scale
  float expandY;
};

// Plans a scan of the surroundings of `box`, at the box's own scale and one to either side. Empty
// if the box is not finite or none of its surroundings is in the image.
std::optional<ScanPlan> planLocalSearch(const ConstPlane& image, const Rect& box,
                                        int32_t windowWidth, const LocalSearchSettings& settings);

}  // namespace qev::face
