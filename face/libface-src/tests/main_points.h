/*
 * Turns projected heads and drawn faces into the four main points the code under test takes, in
 * the order right eye, left eye, nose, mouth. Both overloads go through pointOf(), so the points
 * stay in image pixels.
 */
#pragma once

#include "frame/face_info.h"
#include "support/drawing.h"
#include "support/head.h"

namespace qev::face::test {

inline Point pointOf(Position position) { return {position.x, position.y}; }

// Both in pixels.
inline MainPoints pointsOf(const HeadView& view, const HeadTemplate& head = kReferenceHead) {
  const auto seen = [&](int index) { return pointOf(view.project(head[index])); };
  return {seen(0), seen(1), seen(2), seen(3)};
}

inline MainPoints pointsOf(const DrawnFace& face) {
  const auto seen = [&](const Ellipse& part) { return pointOf(face.toImage(part.centre)); };
  const FaceLook& look = face.look;
  return {seen(look.rightEye), seen(look.leftEye), seen(look.nose), seen(look.mouth)};
}

}  // namespace qev::face::test
