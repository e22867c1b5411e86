/*
 * Places a mean face shape on four given points. It is scaled, turned and moved as a whole into
 * the fitted frame, and then each group of landmarks is shifted so that its centroid lands on its
 * point. Groups are found by landmark id, not by index.
 */
#include "shape_tracker/anchor_groups.h"

#include "frame/numeric.h"
#include "normalizer/face_frame.h"

namespace qev::face {
namespace {

struct IdRange {
  uint32_t first;
  uint32_t last;

  // Both ends belong to the range: {66, 66} holds one id.
  bool holds(uint32_t id) const { return isWithin(id, first, last); }
};

// The table's order is also the order of the passed points, so entries cannot be reordered alone.
struct AnchorGroup {
  Point MainPoints::*anchor;
  IdRange measured;
  IdRange followers;  // moved with the measured points
};

// The outline of the face (0 to 12) and the ids 39 to 46 are in no group.
constexpr AnchorGroup kAnchorGroups[] = {
    {&MainPoints::rightEye, {21, 28}, {34, 38}},
    {&MainPoints::leftEye, {13, 20}, {29, 33}},
    {&MainPoints::nose, {66, 66}, {47, 57}},
    {&MainPoints::mouth, {58, 62}, {63, 65}},
};

Point centroidOf(const LandmarkShape& shape, IdRange ids) {
  Point sum = {0, 0};
  int32_t count = 0;
  for (int32_t i = 0; i < shape.count(); ++i) {
    if (ids.holds(shape.landmarkId(i))) {
      sum = sum + shape[i];
      ++count;
    }
  }
  return count > 0 ? sum / static_cast<float>(count) : shape.centroid();
}

void moveGroupsOnto(LandmarkShape& shape, const PassedPoints& targets) {
  // Measured once, before any group moves. A group without points falls back to the whole shape's
  // centroid, which earlier moves would shift.
  const MainPoints anchors = measureAnchors(shape);
  for (size_t g = 0; g < std::size(kAnchorGroups); ++g) {
    const AnchorGroup& group = kAnchorGroups[g];
    // An anchor at (100, 120) with its target at (103, 118) moves the whole group by (3, -2),
    // which keeps its form.
    const Point offset = targets[g] - anchors.*group.anchor;
    for (int32_t i = 0; i < shape.count(); ++i) {
      const uint32_t id = shape.landmarkId(i);
      if (group.measured.holds(id) || group.followers.holds(id)) {
        shape[i] = shape[i] + offset;
      }
    }
  }
}

}  // namespace

MainPoints measureAnchors(const LandmarkShape& shape) {
  MainPoints anchors = {};
  for (const AnchorGroup& group : kAnchorGroups) {
    anchors.*group.anchor = centroidOf(shape, group.measured);
  }
  return anchors;
}

LandmarkShape placeMeanShape(const ShapeModelSet& model, const MainPoints& byType,
                             const PassedPoints& passed) {
  constexpr float kBoxShareOfFrame = 0.85f;
  const FittedFace face = fitFaceFrame(byType);
  // Width and height scale separately: a top edge of 200 gives a box of 170, and a reference size
  // of 100 then a factor of 1.7.
  const float boxWidth = kBoxShareOfFrame * distance(face.frame.topRight, face.frame.topLeft);
  const float boxHeight = kBoxShareOfFrame * distance(face.frame.bottomLeft, face.frame.topLeft);
  LandmarkShape shape = LandmarkShape::copyShape(model.mean);
  shape.scaleXY(boxWidth / model.referenceSize, boxHeight / model.referenceSize);
  // Turned before it is moved, that is about the box centre: no group carries the outline, so it
  // stays where the turn leaves it.
  shape.rotate(face.pose.angles.roll);
  shape.translate(face.frame.centre());
  moveGroupsOnto(shape, passed);
  return shape;
}

}  // namespace qev::face
