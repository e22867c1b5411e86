/*
 * Turns a triangle in clip space into the pixels it covers. The corners are projected to whole
 * steps of a fraction of a pixel, and each pixel centre within the bounds and the scissor is
 * tested against the three edges. The same edge areas that decide coverage also give the
 * barycentrics. Covered pixels are collected row by row and go to the sink in groups of up to one
 * wave.
 */
#include "gpu/drawing/rasteriser.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "gpu/fault.h"
#include "qev/host/gpu_wave.h"

namespace qev::host::software_gpu {
namespace {

// An even number, so that a pixel's centre also falls on a whole step, 128.
constexpr int64_t kStepsPerPixel = 256;
// Keeps coordinates within 2^23 steps, so that the products of differences in signedArea stay far
// below the limit of 64 bits.
constexpr float kGuardBandPixels = 32768.0f;

// On the screen, in steps. Whole numbers make the test against an edge exact.
struct Point {
  int64_t x;
  int64_t y;
};

using Corners = std::array<Point, 3>;

Point toScreen(const RegisterFile& registers, const Vector4& position) {
  const auto project = [&](float coordinate, uint32_t scaleRegister) {
    const float w = position[3];
    // The register after the scale holds the offset for the same axis.
    const float pixels = coordinate / w * std::bit_cast<float>(registers[scaleRegister]) +
                         std::bit_cast<float>(registers[scaleRegister + 1]);
    // Written as a negated condition so that NaN, which fails both comparisons, ends in the fault
    // too. This also catches the division by a w of zero above.
    if (!(w > 0.0f && std::abs(pixels) <= kGuardBandPixels)) {
      throwFault(FaultKind::kUnhandledDraw, "a vertex at (%g, %g) with w = %g needs clipping",
                 position[0], position[1], w);
    }
    return std::llround(pixels * kStepsPerPixel);
  };
  return {project(position[0], PA_CL_VPORT_XSCALE), project(position[1], PA_CL_VPORT_YSCALE)};
}

// Twice the area, positive when the corners run clockwise.
int64_t signedArea(Point a, Point b, Point c) {
  // With y pointing down, the corners (0,0), (256,0), (0,256) run clockwise and give 65536.
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// One side of a triangle, directed clockwise.
struct Edge {
  // With y down and a clockwise course, left edges lead upwards and top edges lead right. Two
  // triangles that share an edge run along it in opposite directions, so a centre on it goes to
  // exactly one of them.
  bool isTopOrLeft() const { return to.y < from.y || (to.y == from.y && to.x > from.x); }

  Point from;
  Point to;
};

class Triangle {
 public:
  Triangle(const Corners& corners, const std::array<Vector4, 3>& positions) {
    const bool clockwise = signedArea(corners[0], corners[1], corners[2]) > 0;
    for (size_t i = 0; i < corners.size(); ++i) {
      const Point next = corners[(i + 1) % 3];
      const Point previous = corners[(i + 2) % 3];
      // Counter-clockwise triangles get their edges reversed, so that inside means a positive area
      // for both windings.
      oppositeEdges_[i] = clockwise ? Edge{next, previous} : Edge{previous, next};
      inverseW_[i] = 1.0 / positions[i][3];
    }
  }

  std::optional<Fragment> cover(uint32_t x, uint32_t y) const {
    const Point centre = {x * kStepsPerPixel + kStepsPerPixel / 2,
                          y * kStepsPerPixel + kStepsPerPixel / 2};
    std::array<double, 3> weights;
    for (size_t i = 0; i < weights.size(); ++i) {
      const Edge& edge = oppositeEdges_[i];
      const int64_t area = signedArea(edge.from, edge.to, centre);
      if (area < 0 || (area == 0 && !edge.isTopOrLeft())) {
        return std::nullopt;
      }
      // The area opposite a corner is its weight on the screen, and dividing by w makes it correct
      // in perspective. With equal areas and w of 1, 1 and 2 the weights are 1, 1 and 0.5, so the
      // barycentrics are 0.4 and 0.2. The total is positive, since flat triangles never get here.
      weights[i] = static_cast<double>(area) * inverseW_[i];
    }
    const double total = weights[0] + weights[1] + weights[2];
    return Fragment{
        x, y, {static_cast<float>(weights[1] / total), static_cast<float>(weights[2] / total)}};
  }

 private:
  std::array<Edge, 3> oppositeEdges_;
  std::array<double, 3> inverseW_;
};

// The pixels on one axis that lie within both the triangle's bounds and the screen scissor.
struct PixelRange {
  PixelRange(const RegisterFile& registers, Bits scissorField, const Corners& corners,
             int64_t Point::*axis) {
    const auto [low, high] = std::minmax({corners[0].*axis, corners[1].*axis, corners[2].*axis});
    const auto scissor = [&](uint32_t reg) -> int64_t {
      // Scissor corners are signed 16-bit numbers: 0xFFF0 is -16.
      return static_cast<int16_t>(scissorField(registers[reg]));
    };
    begin = std::max({low / kStepsPerPixel, scissor(PA_SC_SCREEN_SCISSOR_TL), int64_t{0}});
    // The end is exclusive, hence the 1. The range may be a pixel too wide, which cover sorts out,
    // or empty, and then the loops do not run.
    end = std::min(high / kStepsPerPixel + 1, scissor(PA_SC_SCREEN_SCISSOR_TL + 1));
  }

  int64_t begin;
  int64_t end;
};

}  // namespace

void rasterise(const RegisterFile& registers, const std::array<Vector4, 3>& positions,
               const FragmentSink& sink) {
  constexpr Bits kScissorX{0, 16};
  constexpr Bits kScissorY{16, 16};
  const Corners corners = {toScreen(registers, positions[0]), toScreen(registers, positions[1]),
                           toScreen(registers, positions[2])};
  if (signedArea(corners[0], corners[1], corners[2]) == 0) {
    return;
  }
  const Triangle triangle(corners, positions);
  const PixelRange columns(registers, kScissorX, corners, &Point::x);
  const PixelRange rows(registers, kScissorY, corners, &Point::y);

  std::vector<Fragment> fragments;
  for (int64_t y = rows.begin; y < rows.end; ++y) {
    for (int64_t x = columns.begin; x < columns.end; ++x) {
      if (const std::optional<Fragment> fragment = triangle.cover(x, y)) {
        fragments.push_back(*fragment);
      }
      if (fragments.size() == kWaveLanes) {
        // The sink sees a view of the vector, which is reused right after the call, so it may not
        // keep the span.
        sink(fragments);
        fragments.clear();
      }
    }
  }
  if (!fragments.empty()) {
    sink(fragments);
  }
}

}  // namespace qev::host::software_gpu
