// Iterative Lucas-Kanade optical flow for single points, on one image or on a pyramid.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "frame/geometry.h"
#include "image/plane.h"

namespace qev::face {

inline constexpr int32_t kMaxFlowLevels = 3;

struct FlowPyramid {
  std::array<ConstPlane, kMaxFlowLevels> levels;
  int32_t count;
};

// Level 0 is `image` itself. The others go into `buffer`, which holds `flowPyramidBytes`.
FlowPyramid buildFlowPyramid(const ConstPlane& image, int32_t levels, uint8_t* buffer);
int64_t flowPyramidBytes(int32_t width, int32_t height, int32_t levels);

struct PointFlow {
  Point displacement = {0, 0};
  float confidence = 0;  // higher the sooner it converged; 0 if the window left the image
};

struct FlowTracker {
  int32_t window;  // the side of the square that is matched
  int32_t maxIterations;
  float epsilon;     // a step whose square is below this is the last
  uint8_t* scratch;  // of `scratchBytes(window)`

  static int64_t scratchBytes(int32_t window);

  // Where `point` of `templateImage` has gone in `searchImage`, which has the same size.
  PointFlow trackPoint(const ConstPlane& templateImage, const ConstPlane& searchImage, Point point,
                       Point guess) const;

  // The same from coarse to fine. The confidences of the levels add up.
  void trackPoints(const FlowPyramid& templates, const FlowPyramid& searched,
                   std::span<const Point> points, std::span<PointFlow> flows) const;
};

}  // namespace qev::face
