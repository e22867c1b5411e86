/*
 * Renders a frontal face by turning a model's points with the fitted pose and looking up the grey
 * where each visible one lands. `Projection` keeps the turned points and a depth buffer; all
 * points must be in it before the first is flagged, since only then are the nearest depths final.
 * The first method projects onto the grid, over an image already cut upright, and resizes at the
 * end. The second projects into an unrotated crop, roll included, and writes straight to `dst`.
 * Both leave hidden cells to the occlusion fill, which needs the finished flags.
 */
#include "normalizer/frontal_synthesis.h"

#include <algorithm>
#include <array>
#include <optional>

#include "frame/numeric.h"
#include "frame/unaligned.h"
#include "image/fixed_point.h"
#include "image/resize.h"
#include "image/rows.h"
#include "normalizer/alignment.h"
#include "normalizer/occlusion_fill.h"

namespace qev::face {
namespace {

// Stands for "nothing here" in points and depth cells alike. It has to exceed any turned depth, or
// an empty cell would hide a real point.
constexpr float kFarDepth = 1000;

struct Vector3 {
  float x;
  float y;
  float z;
};

// Rz(roll) Ry(yaw) Rx(pitch).
class HeadRotation {
 public:
  // With a yaw of 30 degrees and no other angle, a point 16 in front of the pivot, at z = -16,
  // moves by 0.5 * -16 = -8 in x, to the left of the image. A positive pitch moves such a point
  // down.
  explicit HeadRotation(const PoseAngles& angles)
      : HeadRotation(Rotation(angles.roll), Rotation(angles.pitch), Rotation(angles.yaw)) {}

  Vector3 apply(const Vector3& point) const {
    return {dot(toX_, point), dot(toY_, point), dot(toZ_, point)};
  }

 private:
  // Each vector is a row of the combined matrix, so `apply` takes three dot products for a point.
  HeadRotation(const Rotation& roll, const Rotation& pitch, const Rotation& yaw)
      : toX_{roll.cos * yaw.cos, roll.cos * pitch.sin * yaw.sin - roll.sin * pitch.cos,
             roll.sin * pitch.sin + roll.cos * pitch.cos * yaw.sin},
        toY_{roll.sin * yaw.cos, roll.cos * pitch.cos + roll.sin * pitch.sin * yaw.sin,
             roll.sin * pitch.cos * yaw.sin - roll.cos * pitch.sin},
        toZ_{-yaw.sin, pitch.sin * yaw.cos, pitch.cos * yaw.cos} {}

  static float dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

  Vector3 toX_;
  Vector3 toY_;
  Vector3 toZ_;
};

// The model's points after the turn, and the depth of the nearest one in each cell of a view.
class Projection {
 public:
  // Lays both buffers end to end in `block`, which it does not own: 12 bytes for each point, then
  // 4 for each cell of the view. The unaligned types let the block start at any address.
  Projection(uint8_t* block, int32_t pointCount, int32_t viewWidth, int32_t viewHeight)
      : points_(reinterpret_cast<Unaligned<Vector3>*>(block), pointCount),
        depths_(reinterpret_cast<StoredF32*>(points_.data() + pointCount), viewWidth * viewHeight),
        viewWidth_(viewWidth),
        viewHeight_(viewHeight) {
    // Cells without a face are never added and keep this depth, so they count as lying behind when
    // a neighbour is tested.
    std::ranges::fill(points_, Unaligned(Vector3{0, 0, kFarDepth}));
    std::ranges::fill(depths_, StoredF32(kFarDepth));
  }

  // What follows its buffers in the block.
  uint8_t* rest() const { return reinterpret_cast<uint8_t*>(depths_.data() + depths_.size()); }

  // A point outside the view is stored all the same, but leaves no trace in the depth buffer.
  void add(int32_t index, const Vector3& point) {
    points_[index] = point;
    if (StoredF32* nearest = cellOf(point)) {
      *nearest = std::min<float>(*nearest, point.z);
    }
  }

  Vector3 point(int32_t index) const { return points_[index]; }

  // Empty outside the view.
  std::optional<float> nearestDepthAt(const Vector3& point) const {
    const StoredF32* nearest = cellOf(point);
    return nearest != nullptr ? std::optional<float>(*nearest) : std::nullopt;
  }

  // Whether the point and those of its four neighbours that exist all lie beyond `depth`. The end
  // of one row counts as next to the start of the following one.
  bool liesBehindWithNeighbours(int32_t index, int32_t gridWidth, float depth) const {
    // A single point at `depth` or nearer is enough for false. Neighbours off either end of the
    // grid do not count against it.
    return std::ranges::all_of(
        std::array{index, index - 1, index + 1, index - gridWidth, index + gridWidth},
        [&](int32_t near) {
          return near < 0 || near >= std::ssize(points_) || point(near).z > depth;
        });
  }

 private:
  StoredF32* cellOf(const Vector3& point) const {
    const int32_t column = truncateToInt(point.x);
    const int32_t row = truncateToInt(point.y);
    const bool inView = isWithin(column, 0, viewWidth_ - 1) && isWithin(row, 0, viewHeight_ - 1);
    return inView ? &depths_[row * viewWidth_ + column] : nullptr;
  }

  std::span<Unaligned<Vector3>> points_;
  std::span<StoredF32> depths_;
  int32_t viewWidth_;
  int32_t viewHeight_;
};

// In cells, from the corner of the grid.
Point eyeMidpointOf(const FrontalModel& model) {
  // The pivot of the turn, as the built-in depths are 0 at the eyes. A grid of 80 x 80 gives (40,
  // 31.27).
  return {static_cast<float>(model.gridWidth) * reference::kCentreLine / reference::kSide,
          static_cast<float>(model.gridHeight) * reference::kAboveEyes / reference::kSide};
}

// Samples count from the centre of the first pixel, not from its corner.
Point samplePositionOf(const Vector3& point) { return {point.x - 0.5f, point.y - 0.5f}; }

bool isWithinBounds(Point position, int32_t lastColumn, int32_t lastRow) {
  return isWithin(position.x, 0, static_cast<float>(lastColumn)) &&
         isWithin(position.y, 0, static_cast<float>(lastRow));
}

// The position may lie exactly on the last column or row.
uint8_t sampleUpToEdge(const ConstPlane& image, Point position) {
  const int32_t x = truncateToInt(position.x * kFixedOne);
  const int32_t y = truncateToInt(position.y * kFixedOne);
  // On a whole column or row the second sample is the first one again, so nothing past the edge is
  // read. At x = 159 in an image 160 wide, both come from column 159.
  const int32_t right = fractionOf(x) != 0 ? 1 : 0;
  const int32_t below = fractionOf(y) != 0 ? image.stride : 0;
  const uint8_t* pixel = image.row(y >> kFixedShift) + (x >> kFixedShift);
  const uint8_t square[] = {pixel[0], pixel[right], pixel[below], pixel[below + right]};
  return sampleBilinear(ConstPlane::packed(square, 2, 2), fractionOf(x), fractionOf(y));
}

// The view is the grid itself.
void projectOntoGrid(const FrontalModel& model, const PoseAngles& angles, Projection& projection) {
  // Roll is left out because the intermediate image was already cut upright.
  const HeadRotation rotation({0, angles.pitch, angles.yaw});
  const Point pivot = eyeMidpointOf(model);
  for (int32_t i = 0; i < model.cellCount(); ++i) {
    // The same limit as in `flagOnGrid`, so a cell that is skipped here is flagged kNoFace there.
    if (model.pointDepth[i] < FrontalModel::kNoFaceDepth) {
      const Vector3 turned = rotation.apply(
          {model.pointX[i] - pivot.x, model.pointY[i] - pivot.y, model.pointDepth[i]});
      projection.add(i, {pivot.x + turned.x, pivot.y + turned.y, turned.z});
    }
  }
}

PointFlag flagOnGrid(const FrontalModel& model, const Projection& projection, int32_t index) {
  if (model.pointDepth[index] >= FrontalModel::kNoFaceDepth) {
    return PointFlag::kNoFace;
  }
  const Vector3 point = projection.point(index);
  const std::optional<float> nearest = projection.nearestDepthAt(point);
  // The buffer holds the very depth that was stored for the nearest point, so that point passes
  // the exact comparison. Whatever lies deeper in the same cell is hidden, by however little.
  if (nearest && point.z > *nearest) {
    return PointFlag::kHidden;
  }
  // On a grid of 80 the limit is 78, which is pixel 156 of the 160 in the intermediate image.
  // Points outside keep grey 0, since the fill visits only hidden ones.
  return isWithinBounds(samplePositionOf(point), model.gridWidth - 2, model.gridHeight - 2)
             ? PointFlag::kVisible
             : PointFlag::kOutside;
}

// An upright box around a frame that may be turned. The roll thus stays in the crop, and the
// projected points have to carry it too.
Rect boundsOf(const FaceFrame& frame) {
  const auto [left, right] = std::ranges::minmax(frame.corners(), {}, &Point::x);
  const auto [top, bottom] = std::ranges::minmax(frame.corners(), {}, &Point::y);
  return {left.x, top.y, right.x - left.x, bottom.y - top.y};
}

// The view is the intermediate image, which shows `bounds` of the source.
void projectOntoImage(const FrontalModel& model, const FittedFace& fit, const Rect& bounds,
                      Projection& projection) {
  // Fixes the cell size for a grid of 64 cells a side, whatever the model's own width.
  constexpr float kFramesPerCell = 1.0f / 64;
  const Point zoom = {static_cast<float>(model.width0) / bounds.width,
                      static_cast<float>(model.height0) / bounds.height};
  const Point origin = {(fit.eyeMidpoint.x - bounds.x) * zoom.x,
                        (fit.eyeMidpoint.y - bounds.y) * zoom.y};
  // Pixels of the intermediate image for each cell. An upright square frame with a side of 169 *
  // scale, shown 89 pixels wide, gives 89 / 64, about 1.39. The mean of both zooms keeps the
  // turned model in proportion when the box is not square.
  const float cellSize = (zoom.x + zoom.y) / 2 * fit.pose.scale * reference::kSide * kFramesPerCell;
  const HeadRotation rotation(fit.pose.angles);
  // The loop counts cells by index, not by centre, so the pivot moves by half a cell: 32 becomes
  // 31.5.
  const Point pivot = eyeMidpointOf(model) - Point{0.5f, 0.5f};
  for (int32_t i = 0; i < model.cellCount(); ++i) {
    if (model.depthMap[i] != FrontalModel::kNoFaceByte) {
      const int32_t row = i / model.gridWidth;
      const Vector3 turned = rotation.apply(
          {static_cast<float>(i % model.gridWidth) - pivot.x, static_cast<float>(row) - pivot.y,
           model.depthOffset + static_cast<float>(model.depthMap[i]) / model.depthScale});
      projection.add(
          i, {origin.x + cellSize * turned.x, origin.y + cellSize * turned.y, cellSize * turned.z});
    }
  }
}

PointFlag flagOnImage(const FrontalModel& model, const Projection& projection, int32_t index) {
  if (model.depthMap[index] == FrontalModel::kNoFaceByte) {
    return PointFlag::kNoFace;
  }
  const Vector3 point = projection.point(index);
  if (!isWithinBounds(samplePositionOf(point), model.width0 - 1, model.height0 - 1)) {
    return PointFlag::kOutside;
  }
  // Neighbours on one slope can share a pixel, and must not hide one another.
  const float nearest = projection.nearestDepthAt(point).value_or(kFarDepth);
  return projection.liesBehindWithNeighbours(index, model.gridWidth, nearest) ? PointFlag::kHidden
                                                                              : PointFlag::kVisible;
}

}  // namespace

HeadPose synthesizeFrontal(const SynthesisWork& work, const Plane& dst, const ConstPlane& src,
                           const FrontalModel& model, const MainPoints& points) {
  constexpr float kPixelsPerCell = 2;
  const Plane intermediate = Plane::packed(work.intermediate, model.width0, model.height0);
  // Fills the intermediate image as well as returning the pose, so it comes before any sampling.
  const HeadPose pose = alignEyesNoseMouth(work.pyramid, intermediate, src, points);
  Projection projection(work.synthesis, model.cellCount(), model.gridWidth, model.gridHeight);
  projectOntoGrid(model, pose.angles, projection);

  const Plane frontal = Plane::packed(projection.rest(), model.gridWidth, model.gridHeight);
  // The row after the last one: the flags follow the packed image in the same block.
  auto* pointFlags = reinterpret_cast<PointFlag*>(frontal.row(frontal.height));
  fillRows(frontal, 0);
  for (int32_t i = 0; i < model.cellCount(); ++i) {
    pointFlags[i] = flagOnGrid(model, projection, i);
    if (pointFlags[i] == PointFlag::kVisible) {
      // The model's point is a cell centre, so 12.5 writes column 12. The turned point says where
      // to read: 40.5 samples at 2 * 40 = 80.
      frontal.row(truncateToInt(model.pointY[i]))[truncateToInt(model.pointX[i])] =
          sampleUpToEdge(intermediate, kPixelsPerCell * samplePositionOf(projection.point(i)));
    }
  }
  // Has to precede the resize, as the flags match the pixels of the grid and not those of `dst`.
  fillOccludedMirror(frontal, pointFlags);
  resizeImage(dst, frontal);
  return pose;
}

HeadPose synthesizeFrontal2(const SynthesisWork& work, const Plane& dst, const ConstPlane& src,
                            const FrontalModel& model, const MainPoints& points) {
  const FittedFace fit = fitFaceFrame3D(points);
  const Rect bounds = boundsOf(fit.frame);
  const Plane intermediate = Plane::packed(work.intermediate, model.width0, model.height0);
  // Stretches the box to the whole intermediate image, which is why `projectOntoImage` has a zoom
  // for each axis.
  cropRotatedRect(work.pyramid, intermediate, src,
                  rectInImage(src, bounds.centre(), bounds.width, bounds.height, /*rotation=*/0));
  // The depth buffer has the size of the intermediate image here, not of the grid.
  Projection projection(work.synthesis, model.cellCount(), model.width0, model.height0);
  projectOntoImage(model, fit, bounds, projection);

  auto* pointFlags = reinterpret_cast<PointFlag*>(projection.rest());
  for (int32_t i = 0; i < model.cellCount(); ++i) {
    pointFlags[i] = flagOnImage(model, projection, i);
    dst.row(i / model.gridWidth)[i % model.gridWidth] =
        pointFlags[i] == PointFlag::kVisible
            ? sampleUpToEdge(intermediate, samplePositionOf(projection.point(i)))
            : 0;
  }
  // Looks up the flags with the stride of `dst`, so padding would shift them against the pixels.
  fillOccludedGradient(dst, pointFlags);
  return fit.pose;
}

}  // namespace qev::face
