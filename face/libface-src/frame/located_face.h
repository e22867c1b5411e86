#pragma once

#include "frame/face_info.h"
#include "image/plane.h"

namespace qev::face {

// All that the normaliser, the estimators and the feature extractors know of a face.
struct LocatedFace {
  ConstPlane image;
  FaceInfo info;
  MainPoints points;  // pixels of the image

  // From points in fractions of the face box.
  static LocatedFace fromRelative(const ConstPlane& image, const FaceInfo& info,
                                  const MainPoints& points) {
    return {image, info, info.toPixels(points, image.width, image.height)};
  }
};

}  // namespace qev::face
