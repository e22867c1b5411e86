/*
 * Turns a pixel format and an image size into the offsets, steps and shifts that locate each
 * pixel's Y, U and V bytes. makeSampler looks the format up in a table, then lets placePacked or
 * placePlanes fill in what depends on the size. Both also flag the edge pixels whose chroma would
 * fall outside the data.
 */
#include "state/pixel_sampler.h"

#include <cstddef>
#include <iterator>

namespace qev::hand {
namespace {

struct PixelLayout {
  int32_t lumaStep = 1;
  int32_t chromaStep = 1;
  int32_t uOffset = 0;  // within a packed group of pixels
  int32_t vOffset = 0;
  int32_t shiftX = 0;
  int32_t shiftY = 0;
  int32_t planeDivisor = 0;  // an image side over that of a chroma plane; 0 for packed formats
};

// Indexed by PixelFormat.
constexpr PixelLayout kLayouts[] = {
    {.lumaStep = 1, .chromaStep = 1},
    {.lumaStep = 3, .chromaStep = 3, .uOffset = 1, .vOffset = 2},
    {.shiftX = 1, .shiftY = 1, .planeDivisor = 1},
    {.lumaStep = 2, .chromaStep = 4, .uOffset = 1, .vOffset = 3, .shiftX = 1},
    {.shiftX = 1, .shiftY = 1, .planeDivisor = 2},
};

void placePacked(PixelSampler& sampler, const PixelLayout& layout, int32_t width, int32_t pitch) {
  sampler.lumaPitch = pitch > 0 ? pitch : layout.lumaStep * width;
  sampler.chromaPitch = sampler.lumaPitch;
  sampler.uOffset = layout.uOffset;
  sampler.vOffset = layout.vOffset;

  const int32_t lastGroup = ((width - 1) >> layout.shiftX) * layout.chromaStep;
  // With 4:2:2, width 5 and no padding, a row has 10 bytes. The last group starts at byte 8, so
  // its U is at 9 but its V would be at 11, past the row.
  sampler.lastColumnLacksV = lastGroup + layout.vOffset >= sampler.chromaPitch;
}

void placePlanes(PixelSampler& sampler, const PixelLayout& layout, int32_t width, int32_t height) {
  // Halving rounds down. A 5 by 5 image in 4:2:0 has 2 by 2 chroma planes, with U at byte 25 and V
  // at 29; column 4 maps to chroma column 2, which does not exist, so the flags below are set.
  const int32_t planeWidth = width / layout.planeDivisor;
  const int32_t planeHeight = height / layout.planeDivisor;
  sampler.lumaPitch = width;
  sampler.chromaPitch = planeWidth;
  sampler.uOffset = width * height;
  sampler.vOffset = sampler.uOffset + planeWidth * planeHeight;

  sampler.lastColumnLacksU = ((width - 1) >> layout.shiftX) >= planeWidth;
  sampler.lastColumnLacksV = sampler.lastColumnLacksU;
  sampler.lastRowLacksChroma = ((height - 1) >> layout.shiftY) >= planeHeight;
}

}  // namespace

std::optional<PixelSampler> makeSampler(PixelFormat format, int32_t width, int32_t height,
                                        int32_t pitch) {
  // A negative format becomes a huge index, so one comparison rejects both ends.
  const auto index = static_cast<size_t>(format);
  if (index >= std::size(kLayouts)) {
    return std::nullopt;
  }
  const PixelLayout& layout = kLayouts[index];
  PixelSampler sampler = {
      .lumaStep = layout.lumaStep,
      .chromaStep = layout.chromaStep,
      .chromaShiftX = layout.shiftX,
      .chromaShiftY = layout.shiftY,
  };
  // This test also keeps a divisor of 0 away from the division in placePlanes.
  if (layout.planeDivisor == 0) {
    placePacked(sampler, layout, width, pitch);
  } else {
    placePlanes(sampler, layout, width, height);
  }
  return sampler;
}

}  // namespace qev::hand
