#include "qev/gpu/screen_viewport.h"

#include <algorithm>

#include "qev/gpu/register_records.h"

namespace qev::gpu {
namespace {

constexpr uint32_t kPixelsPerOffsetUnit = 16;

// One axis of the viewport, in pixels.
struct Axis {
  Axis(uint32_t from, uint32_t to)
      : halfSize(static_cast<float>(to - from) * 0.5f),
        centre(halfSize + static_cast<float>(from)) {}

  // Moves the rasteriser's origin as close to the centre as the register allows.
  uint32_t screenOffset() const {
    constexpr uint32_t kMaxOffset = 0x1FC;
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the centre is never negative.
    const auto units = static_cast<uint32_t>(centre / kPixelsPerOffsetUnit + 0.5f);
    return std::min(units, kMaxOffset) & ~3u;
  }

  // How far, in half viewports, the rasteriser's fixed-point range reaches on its nearer side.
  float guardBand() const {
    constexpr float kRangeBelow = 32768.0f;
    constexpr float kRangeAbove = 32768.0f - 1.0f / 256;
    const auto origin = static_cast<float>(kPixelsPerOffsetUnit * screenOffset());
    return std::min(kRangeBelow + (centre - halfSize - origin),
                    kRangeAbove - halfSize - centre + origin) /
           halfSize;
  }

  float halfSize;
  float centre;
};

}  // namespace

void setupScreenViewport(DrawCommandBuffer* commands, uint32_t left, uint32_t top, uint32_t right,
                         uint32_t bottom, float zScale, float zOffset) {
  const Axis x(left, right);
  const Axis y(top, bottom);
  const float scale[] = {x.halfSize, -y.halfSize, zScale};
  const float offset[] = {x.centre, y.centre, zOffset};
  commands->setViewport(0, /*zMin=*/0.0f, /*zMax=*/1.0f, scale, offset);

  ViewportTransformControl transform;
  transform.init();
  transform.setPassThrough(false);
  commands->setViewportTransformControl(transform.value);

  commands->setScreenScissor(left, top, right, bottom);
  commands->setHardwareScreenOffset(x.screenOffset(), y.screenOffset());
  commands->setGuardBands(x.guardBand(), y.guardBand(), /*horzDiscard=*/1.0f, /*vertDiscard=*/1.0f);
}

}  // namespace qev::gpu
