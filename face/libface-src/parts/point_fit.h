// Least squares on small sets of points.
#pragma once

#include <cstdint>
#include <span>

#include "frame/geometry.h"

namespace qev::face {

// A rotation by atan2(b, a), a uniform scale and a translation.
struct SimilarityTransform {
  float a;
  float b;
  float tx;
  float ty;

  Point apply(Point point) const {
    return {a * point.x - b * point.y + tx, b * point.x + a * point.y + ty};
  }
};

// `out` may be `points`.
void applySimilarity(std::span<const Point> points, const SimilarityTransform& transform,
                     Point* out);

// The transform that takes `source` nearest to `target`, point for point, and the points where it
// takes them. False, with nothing written, if the source points coincide or are not finite.
bool fitSimilarity(std::span<const Point> target, std::span<const Point> source,
                   Point* transformedSource, SimilarityTransform* out);

// Inverts a row-major square matrix in place, using `size` pivots as scratch. False if it is
// singular, and then it is left half done.
bool invertMatrix(int32_t size, float* matrix, int32_t* pivots);

}  // namespace qev::face
