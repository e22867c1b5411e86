#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "frame/geometry.h"
#include "frame/pose_angles.h"
#include "qev/face/types.h"

namespace qev::face {

// In the order of the members below, while they are being collected.
using MainPointSlots = std::array<std::optional<Point>, 4>;

// The centres of the four main parts.
struct MainPoints {
  Point rightEye;
  Point leftEye;
  Point nose;
  Point mouth;

  // Empty if one is missing.
  static std::optional<MainPoints> from(const MainPointSlots& slots) {
    if (!slots[0] || !slots[1] || !slots[2] || !slots[3]) {
      return std::nullopt;
    }
    return MainPoints{*slots[0], *slots[1], *slots[2], *slots[3]};
  }

  template <typename Map>
  MainPoints mapped(Map map) const {
    return {map(rightEye), map(leftEye), map(nose), map(mouth)};
  }
};

// The face that an engine is asked to analyse. Engines read only the box and the angles.
struct FaceInfo {
  Rect box;  // fractions of the image
  uint32_t reserved[2] = {0xffff, 1};
  PoseAngles angles;
  uint32_t unused = 0;

  static FaceInfo from(const FaceRecord& face) {
    return {.box = {face.x, face.y, face.width, face.height},
            .angles = {face.roll, face.pitch, face.yaw}};
  }

  // From fractions of the box to pixels of the image.
  Point toPixels(Point point, int32_t imageWidth, int32_t imageHeight) const {
    return {static_cast<float>(imageWidth) * (box.x + box.width * point.x),
            static_cast<float>(imageHeight) * (box.y + box.height * point.y)};
  }

  MainPoints toPixels(const MainPoints& points, int32_t imageWidth, int32_t imageHeight) const {
    return points.mapped([&](Point point) { return toPixels(point, imageWidth, imageHeight); });
  }
};

}  // namespace qev::face
