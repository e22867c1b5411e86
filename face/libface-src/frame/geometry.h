/*
 * Float points, rotations and boxes with their arithmetic, all passed and returned by value. A
 * Rotation works out its sine and cosine once, so that turning many points costs only
 * multiplications and additions.
 */
#pragma once

#include <cmath>

namespace qev::face {

struct Point {
  float x;
  float y;
};

constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
constexpr Point operator*(float factor, Point point) {
  return {factor * point.x, factor * point.y};
}
constexpr Point operator/(Point point, float divisor) {
  return {point.x / divisor, point.y / divisor};
}

inline float lengthOf(float x, float y) { return std::sqrt(x * x + y * y); }
inline float distance(Point a, Point b) { return lengthOf(a.x - b.x, a.y - b.y); }
inline float manhattanLength(Point vector) { return std::abs(vector.x) + std::abs(vector.y); }

// About the origin. A positive angle turns the x axis toward the y axis: clockwise on the screen.
struct Rotation {
  explicit Rotation(float radians) : angle(radians), sin(std::sin(angle)), cos(std::cos(angle)) {}

  Point apply(Point point) const {
    return {cos * point.x - sin * point.y, sin * point.x + cos * point.y};
  }
  // Multiplies by the transpose of the matrix in `apply`, which is its inverse: for a quarter turn
  // `apply` takes (1, 0) to (0, 1), and this takes it back.
  Point undo(Point point) const {
    return {cos * point.x + sin * point.y, cos * point.y - sin * point.x};
  }

  // Must stay declared before sin and cos: members are initialised in declaration order, and both
  // are computed from it.
  float angle;
  float sin;
  float cos;
};

struct Rect {
  float x;
  float y;
  float width;
  float height;

  Point centre() const { return {x + width / 2, y + height / 2}; }
};

}  // namespace qev::face
