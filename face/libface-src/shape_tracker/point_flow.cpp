#include "shape_tracker/point_flow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "frame/numeric.h"
#include "image/resize.h"
#include "shape_tracker/float_patch.h"

namespace qev::face {
namespace {

// The planes of the scratch. Each holds a window with a border of one sample.
enum class ScratchPlane { kTemplate, kCurrent, kGradientX, kGradientY };
constexpr int64_t kScratchPlaneCount = 4;

int32_t patchStride(int32_t window) { return roundUp(window + 2, 4); }
int64_t planeValues(int32_t window) { return int64_t{patchStride(window)} * (window + 2); }

// The part of a window that lies in the image, along one axis: samples `first` up to `end`.
struct ClippedSpan {
  int32_t first;
  int32_t end;

  static ClippedSpan of(float centre, int32_t window, int32_t imageSize) {
    const int32_t half = window / 2;
    const float start = centre - static_cast<float>(half);
    const float excess = start + static_cast<float>(window) - static_cast<float>(imageSize - 1);
    return {std::clamp(truncateToInt(-start), 0, window),
            window - std::clamp(truncateToInt(excess), 0, window)};
  }

  int32_t size() const { return end - first; }
  ClippedSpan within(ClippedSpan outer) const {
    return {std::max(first, outer.first), std::min(end, outer.end)};
  }
  bool operator==(const ClippedSpan&) const = default;
};

struct ClippedWindow {
  ClippedSpan columns;
  ClippedSpan rows;

  static ClippedWindow of(Point centre, int32_t window, const ConstPlane& image) {
    return {ClippedSpan::of(centre.x, window, image.width),
            ClippedSpan::of(centre.y, window, image.height)};
  }

  bool empty() const { return columns.size() <= 0 || rows.size() <= 0; }
  ClippedWindow within(const ClippedWindow& outer) const {
    return {columns.within(outer.columns), rows.within(outer.rows)};
  }
  bool operator==(const ClippedWindow&) const = default;
};

// The sums of the gradients' products: the matrix of the 2 x 2 system.
struct GradientMatrix {
  float xx = 0;
  float yy = 0;
  float xy = 0;

  float determinant() const { return xx * yy - xy * xy; }
};

// A sample has the same place in every plane however the window is clipped, so that the template
// and the searched patch always pair up.
class WindowPatches {
 public:
  WindowPatches(int32_t window, uint8_t* scratch)
      : window_(window), values_(reinterpret_cast<StoredF32*>(scratch)) {}

  // Samples the template, and takes its gradients with the Scharr operator.
  void setTemplate(const ConstPlane& image, Point centre, const ClippedWindow& clip) const {
    constexpr FilterTaps kSmoothing = {3.0f / 32, 10.0f / 32, 3.0f / 32};
    const FloatPatch patch = plane(ScratchPlane::kTemplate, clip);
    const FloatPatch gradientX = plane(ScratchPlane::kGradientX, clip);
    const FloatPatch gradientY = plane(ScratchPlane::kGradientY, clip);
    samplePatch(patch.inset(-1, -1), image, centre + (offsetOf(clip) - Point{1, 1}));
    filterColumns3(gradientX.inset(-1, 0), patch.inset(-1, 0), kSmoothing);
    diffRows(gradientX, gradientX);
    diffColumns(gradientY.inset(-1, 0), patch.inset(-1, 0));
    filterRows3(gradientY, gradientY, kSmoothing);
  }

  GradientMatrix gradientMatrix(const ClippedWindow& clip) const {
    const FloatPatch gradientX = plane(ScratchPlane::kGradientX, clip);
    const FloatPatch gradientY = plane(ScratchPlane::kGradientY, clip);
    GradientMatrix matrix;
    for (int32_t y = 0; y < gradientX.height; ++y) {
      for (int32_t x = 0; x < gradientX.width; ++x) {
        const Point gradient = {gradientX.row(y)[x], gradientY.row(y)[x]};
        matrix.xx += gradient.x * gradient.x;
        matrix.yy += gradient.y * gradient.y;
        matrix.xy += gradient.x * gradient.y;
      }
    }
    return matrix;
  }

  // The move from `centre` that best explains how the image there differs from the template.
  Point solveStep(const ConstPlane& image, Point centre, const ClippedWindow& clip,
                  const GradientMatrix& matrix) const {
    const FloatPatch patch = plane(ScratchPlane::kTemplate, clip);
    const FloatPatch current = plane(ScratchPlane::kCurrent, clip);
    const FloatPatch gradientX = plane(ScratchPlane::kGradientX, clip);
    const FloatPatch gradientY = plane(ScratchPlane::kGradientY, clip);
    samplePatch(current, image, centre + offsetOf(clip));
    double mismatchX = 0;
    double mismatchY = 0;
    for (int32_t y = 0; y < patch.height; ++y) {
      for (int32_t x = 0; x < patch.width; ++x) {
        const float difference = patch.row(y)[x] - current.row(y)[x];
        mismatchX += difference * gradientX.row(y)[x];
        mismatchY += difference * gradientY.row(y)[x];
      }
    }
    const float determinant = matrix.determinant();
    return {static_cast<float>((matrix.yy * mismatchX - matrix.xy * mismatchY) / determinant),
            static_cast<float>((matrix.xx * mismatchY - matrix.xy * mismatchX) / determinant)};
  }

 private:
  FloatPatch plane(ScratchPlane which, const ClippedWindow& clip) const {
    const int32_t stride = patchStride(window_);
    StoredF32* start = values_ + static_cast<int32_t>(which) * planeValues(window_);
    const int32_t first = (clip.rows.first + 1) * stride + clip.columns.first + 1;
    return {start + first, clip.columns.size(), clip.rows.size(), stride};
  }

  // From the window's centre to its first sample.
  Point offsetOf(const ClippedWindow& clip) const {
    const float half = static_cast<float>(window_) / 2;
    return {static_cast<float>(clip.columns.first) - half,
            static_cast<float>(clip.rows.first) - half};
  }

  int32_t window_;
  StoredF32* values_;
};

bool cancelOut(Point step, Point previousStep) {
  constexpr float kTolerance = 0.01f;
  const Point sum = step + previousStep;
  return std::abs(sum.x) < kTolerance && std::abs(sum.y) < kTolerance;
}

}  // namespace

FlowPyramid buildFlowPyramid(const ConstPlane& image, int32_t levels, uint8_t* buffer) {
  FlowPyramid pyramid = {{image}, levels};
  for (int32_t level = 1; level < levels; ++level) {
    const ConstPlane& finer = pyramid.levels[level - 1];
    const Plane halved =
        Plane::packed(buffer, halfRoundedUp(finer.width), halfRoundedUp(finer.height));
    resizeHalfOrBilinear(halved, finer);
    pyramid.levels[level] = halved;
    buffer = halved.row(halved.height);
  }
  return pyramid;
}

int64_t flowPyramidBytes(int32_t width, int32_t height, int32_t levels) {
  int64_t bytes = 0;
  for (int32_t level = 1; level < levels; ++level) {
    width = halfRoundedUp(width);
    height = halfRoundedUp(height);
    bytes += int64_t{width} * height;
  }
  return bytes;
}

int64_t FlowTracker::scratchBytes(int32_t window) {
  return kScratchPlaneCount * planeValues(window) * int64_t{sizeof(float)};
}

PointFlow FlowTracker::trackPoint(const ConstPlane& templateImage, const ConstPlane& searchImage,
                                  Point point, Point guess) const {
  const ClippedWindow templateClip = ClippedWindow::of(point, window, templateImage);
  if (templateClip.empty()) {
    return {};
  }
  const WindowPatches patches(window, scratch);
  patches.setTemplate(templateImage, point, templateClip);

  std::optional<ClippedWindow> matrixClip;
  GradientMatrix matrix;
  Point previousStep = {0, 0};
  int32_t iteration = 0;
  for (; iteration < maxIterations; ++iteration) {
    const Point centre = point + guess;
    const ClippedWindow clip = ClippedWindow::of(centre, window, searchImage).within(templateClip);
    if (clip.empty()) {
      return {};
    }
    if (clip != matrixClip) {
      matrix = patches.gradientMatrix(clip);
      matrixClip = clip;
    }
    if (matrix.determinant() < std::numeric_limits<float>::epsilon()) {
      break;
    }
    const Point step = patches.solveStep(searchImage, centre, clip, matrix);
    guess = guess + step;
    if (step.x * step.x + step.y * step.y < epsilon) {
      break;
    }
    if (iteration > 0 && cancelOut(step, previousStep)) {
      guess = guess - step / 2;  // it swings about the answer
      break;
    }
    previousStep = step;
  }
  return {guess, 1 / static_cast<float>(iteration + 1)};
}

void FlowTracker::trackPoints(const FlowPyramid& templates, const FlowPyramid& searched,
                              std::span<const Point> points, std::span<PointFlow> flows) const {
  for (size_t i = 0; i < points.size(); ++i) {
    PointFlow total;
    for (int32_t level = templates.count - 1; level >= 0; --level) {
      const PointFlow flow =
          trackPoint(templates.levels[level], searched.levels[level],
                     points[i] / static_cast<float>(1 << level), 2 * total.displacement);
      total = {flow.displacement, total.confidence + flow.confidence};
    }
    flows[i] = total;
  }
}

}  // namespace qev::face
