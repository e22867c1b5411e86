#include "shape_tracker/landmark_shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/numeric.h"

namespace qev::face {
namespace {

float lowest(std::span<const Point> points, float Point::*axis) {
  float result = std::numeric_limits<float>::max();
  for (const Point& point : points) {
    result = std::min(result, point.*axis);
  }
  return result;
}

float highest(std::span<const Point> points, float Point::*axis) {
  float result = std::numeric_limits<float>::lowest();
  for (const Point& point : points) {
    result = std::max(result, point.*axis);
  }
  return result;
}

}  // namespace

LandmarkShape LandmarkShape::copyShape(const MeanShape& mean) {
  LandmarkShape shape(mean);
  std::copy_n(mean.points.get(), shape.count_, shape.points_.begin());
  return shape;
}

void LandmarkShape::fill(float value) { std::ranges::fill(points(), Point{value, value}); }

void LandmarkShape::scaleXY(float factorX, float factorY) {
  transform([=](Point point) { return Point{point.x * factorX, point.y * factorY}; });
}

void LandmarkShape::divide(float divisor) {
  transform([=](Point point) { return point / divisor; });
}

void LandmarkShape::translate(Point offset) {
  transform([=](Point point) { return point + offset; });
}

void LandmarkShape::rotate(float angle) {
  transform([rotation = Rotation(angle)](Point point) { return rotation.apply(point); });
}

Point LandmarkShape::centroid() const {
  Point sum = {0, 0};
  for (const Point point : points()) {
    sum = sum + point;
  }
  return sum / static_cast<float>(count_);
}

float LandmarkShape::minX() const { return lowest(points(), &Point::x); }
float LandmarkShape::maxX() const { return highest(points(), &Point::x); }
float LandmarkShape::minY() const { return lowest(points(), &Point::y); }
float LandmarkShape::maxY() const { return highest(points(), &Point::y); }

bool LandmarkShape::isFinite() const {
  return std::ranges::all_of(points(), [](Point point) { return allFinite(point.x, point.y); });
}

bool LandmarkShape::allEqual(float value) const {
  constexpr float kTolerance = 1e-6f;
  return std::ranges::all_of(points(), [value](Point point) {
    return std::abs(point.x - value) <= kTolerance && std::abs(point.y - value) <= kTolerance;
  });
}

LandmarkShape& LandmarkShape::operator+=(const LandmarkShape& other) {
  for (int32_t i = 0; i < count_; ++i) {
    points_[i] = points_[i] + other[i];
  }
  return *this;
}

LandmarkShape& LandmarkShape::operator-=(const LandmarkShape& other) {
  for (int32_t i = 0; i < count_; ++i) {
    points_[i] = points_[i] - other[i];
  }
  return *this;
}

float LandmarkShape::dot(const LandmarkShape& other) const {
  float sum = 0;
  for (int32_t i = 0; i < count_; ++i) {
    sum += points_[i].x * other[i].x + points_[i].y * other[i].y;
  }
  return sum;
}

void LandmarkShape::readState(const FaceShapeState& state, int32_t imageWidth,
                              int32_t imageHeight) {
  for (int32_t i = 0; i < count_; ++i) {
    points_[i] = {state.x[i], state.y[i]};
  }
  scaleXY(static_cast<float>(imageWidth), static_cast<float>(imageHeight));
}

void LandmarkShape::writePoints(FaceShapeState& state, int32_t imageWidth,
                                int32_t imageHeight) const {
  const Point perPixel = {1 / static_cast<float>(imageWidth), 1 / static_cast<float>(imageHeight)};
  state.reserved = 0;
  state.count = count_;
  for (int32_t i = 0; i < count_; ++i) {
    state.x[i] = points_[i].x * perPixel.x;
    state.y[i] = points_[i].y * perPixel.y;
  }
}

void LandmarkShape::writePixels(FaceShapeState& state) const {
  for (int32_t i = 0; i < count_; ++i) {
    state.x[i] = points_[i].x;
    state.y[i] = points_[i].y;
  }
}

}  // namespace qev::face
