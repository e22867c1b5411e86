#include "parts/point_fit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "frame/numeric.h"

namespace qev::face {
namespace {

constexpr float kLeastPivot = 1e-6f;

// Exact for points that coincide, since floats add up in a double without rounding.
Point centroidOf(std::span<const Point> points) {
  double x = 0;
  double y = 0;
  for (const Point point : points) {
    x += point.x;
    y += point.y;
  }
  const auto count = static_cast<double>(points.size());
  return {static_cast<float>(x / count), static_cast<float>(y / count)};
}

class SquareMatrix {
 public:
  SquareMatrix(float* values, int32_t size) : values_(values), size_(size) {}

  std::span<float> row(int32_t index) const {
    return {values_ + index * size_, static_cast<size_t>(size_)};
  }

  // The first row, from the diagonal down, with the largest magnitude in the column.
  int32_t pivotRow(int32_t column) const {
    int32_t best = column;
    for (int32_t index = column + 1; index < size_; ++index) {
      if (std::abs(row(index)[column]) > std::abs(row(best)[column])) {
        best = index;
      }
    }
    return best;
  }

  // Clears the column, and keeps the matching column of the inverse in its place.
  void eliminate(int32_t column) const {
    const std::span<float> pivot = row(column);
    const float scale = 1 / std::exchange(pivot[column], 1.0f);
    for (float& value : pivot) {
      value *= scale;
    }
    for (int32_t index = 0; index < size_; ++index) {
      if (index != column) {
        const std::span<float> other = row(index);
        const float factor = std::exchange(other[column], 0.0f);
        for (int32_t i = 0; i < size_; ++i) {
          other[i] -= factor * pivot[i];
        }
      }
    }
  }

  void swapRows(int32_t first, int32_t second) const {
    for (int32_t i = 0; i < size_; ++i) {
      std::swap(row(first)[i], row(second)[i]);
    }
  }

  void swapColumns(int32_t first, int32_t second) const {
    for (int32_t i = 0; i < size_; ++i) {
      std::swap(row(i)[first], row(i)[second]);
    }
  }

 private:
  float* values_;
  int32_t size_;
};

}  // namespace

void applySimilarity(std::span<const Point> points, const SimilarityTransform& transform,
                     Point* out) {
  std::ranges::transform(points, out, [&](Point point) { return transform.apply(point); });
}

// About the two centroids the translation drops out, and nothing large has to cancel.
bool fitSimilarity(std::span<const Point> target, std::span<const Point> source,
                   Point* transformedSource, SimilarityTransform* out) {
  const Point sourceCentre = centroidOf(source);
  const Point targetCentre = centroidOf(target);
  float spread = 0;
  float along = 0;
  float across = 0;
  for (size_t i = 0; i < source.size(); ++i) {
    const Point from = source[i] - sourceCentre;
    const Point to = target[i] - targetCentre;
    spread += from.x * from.x + from.y * from.y;
    along += to.x * from.x + to.y * from.y;
    across += to.y * from.x - to.x * from.y;
  }
  const SimilarityTransform linear = {along / spread, across / spread, 0, 0};
  if (!allFinite(linear.a, linear.b)) {
    return false;
  }
  const Point shift = targetCentre - linear.apply(sourceCentre);
  *out = {linear.a, linear.b, shift.x, shift.y};
  applySimilarity(source, *out, transformedSource);
  return true;
}

// Gauss-Jordan elimination. Swapping rows of a matrix swaps the columns of its inverse.
bool invertMatrix(int32_t size, float* matrix, int32_t* pivots) {
  const SquareMatrix square(matrix, size);
  for (int32_t column = 0; column < size; ++column) {
    pivots[column] = square.pivotRow(column);
    if (!(std::abs(square.row(pivots[column])[column]) >= kLeastPivot)) {
      return false;
    }
    square.swapRows(column, pivots[column]);
    square.eliminate(column);
  }
  for (int32_t column = size - 1; column >= 0; --column) {
    square.swapColumns(column, pivots[column]);
  }
  return true;
}

}  // namespace qev::face
