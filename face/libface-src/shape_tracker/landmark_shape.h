#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "frame/geometry.h"
#include "qev/face/shape.h"
#include "shape_tracker/shape_model.h"

namespace qev::face {

// A position for each point of a model. The contours and the ids stay in the model.
class LandmarkShape {
 public:
  // The model's mean shape.
  static LandmarkShape copyShape(const MeanShape& mean);

  int32_t count() const { return count_; }
  std::span<Point> points() { return std::span(points_).first(count_); }
  std::span<const Point> points() const { return std::span(points_).first(count_); }
  Point& operator[](int32_t index) { return points_[index]; }
  Point operator[](int32_t index) const { return points_[index]; }

  Neighbours neighbours(int32_t index) const { return structure_->neighbours.get()[index]; }
  uint32_t landmarkId(int32_t index) const { return structure_->landmarkIds.get()[index]; }

  // Only for the ids that every model must have.
  Point& pointOfId(uint32_t id) { return points_[structure_->pointOfId[id].get()]; }

  template <typename Map>
  void transform(Map map) {
    for (Point& point : points()) {
      point = map(point);
    }
  }

  void fill(float value);
  void scale(float factor) { scaleXY(factor, factor); }
  void scaleXY(float factorX, float factorY);
  void divide(float divisor);
  void translate(Point offset);
  void rotate(float angle);  // about the origin

  Point centroid() const;
  float minX() const;
  float maxX() const;
  float minY() const;
  float maxY() const;
  float width() const { return maxX() - minX(); }
  float height() const { return maxY() - minY(); }
  bool isFinite() const;

  // Whether every coordinate is within 1e-6 of `value`.
  bool allEqual(float value) const;

  // As vectors of coordinates. Both shapes are of one model.
  LandmarkShape& operator+=(const LandmarkShape& other);
  LandmarkShape& operator-=(const LandmarkShape& other);
  float dot(const LandmarkShape& other) const;

  // The shape is in pixels and the state in fractions of the image.
  void readState(const FaceShapeState& state, int32_t imageWidth, int32_t imageHeight);
  void writePoints(FaceShapeState& state, int32_t imageWidth, int32_t imageHeight) const;

  // Only the state's `x` and `y`, and in pixels: the state holds a shape so until a refit has
  // stored it in fractions of the image.
  void writePixels(FaceShapeState& state) const;

 private:
  explicit LandmarkShape(const MeanShape& mean) : structure_(&mean), count_(mean.pointCount) {}

  const MeanShape* structure_;
  int32_t count_;
  std::array<Point, kMaxShapePoints> points_ = {};
};

inline LandmarkShape operator+(LandmarkShape a, const LandmarkShape& b) { return a += b; }
inline LandmarkShape operator-(LandmarkShape a, const LandmarkShape& b) { return a -= b; }
inline LandmarkShape operator*(float factor, LandmarkShape shape) {
  shape.scale(factor);
  return shape;
}

}  // namespace qev::face
