// Heads in three dimensions, seen without perspective.
#pragma once

#include <array>
#include <cmath>

#include "support/drawing.h"

namespace qev::face::test {

// In units of the reference frame, from the midpoint of the eyes; z points away from the viewer.
struct HeadPoint {
  float x;
  float y;
  float z;
};

// The right eye, the left eye, the nose and the mouth.
using HeadTemplate = std::array<HeadPoint, 4>;
inline constexpr HeadTemplate kReferenceHead = {
    {{-30.5f, 0, 0}, {30.5f, 0, 0}, {0, 34, -38}, {0, 68, -13}}};

// The head for which the weights of the 3-D fit are exact.
inline constexpr HeadTemplate kHeadOf3DFit = {
    {{-30.4997f, 0, 0}, {30.4997f, 0, 0}, {0, 30.736f, -27.103f}, {0, 63.468f, -9.596f}}};

// Right-handed turns, first about the x axis, then about y, then about z.
struct HeadView {
  float aboutZ = 0;
  float aboutX = 0;
  float aboutY = 0;
  float scale = 1;
  Position eyeMidpoint = {0, 0};

  HeadPoint turn(HeadPoint point) const {
    turnPair(point.y, point.z, aboutX);
    turnPair(point.z, point.x, aboutY);
    turnPair(point.x, point.y, aboutZ);
    return point;
  }

  Position project(const HeadPoint& point) const {
    const HeadPoint turned = turn(point);
    return {eyeMidpoint.x + scale * turned.x, eyeMidpoint.y + scale * turned.y};
  }

 private:
  static void turnPair(float& first, float& second, float angle) {
    const float turnedFirst = std::cos(angle) * first - std::sin(angle) * second;
    second = std::sin(angle) * first + std::cos(angle) * second;
    first = turnedFirst;
  }
};

}  // namespace qev::face::test
