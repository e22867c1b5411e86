// Where the bytes of a pixel lie in a camera image.
#pragma once

#include <cstdint>
#include <optional>

namespace qev::hand {

enum class PixelFormat : int32_t {
  kLuma,        // luma only, which also stands in for U and V
  kPacked444,   // Y, U, V
  kPlanarFull,  // three planes of full size, with chroma in the top-left quarter of its two
  kPacked422,   // Y0, U, Y1, V
  kPlanar420,   // a luma plane and two chroma planes of half the width and height
};

// Pitches, steps and offsets are in bytes.
struct PixelSampler {
  int32_t lumaPitch = 0;
  int32_t lumaStep = 1;
  int32_t lumaRowMultiplier = 1;
  int32_t chromaPitch = 0;
  int32_t chromaStep = 1;
  int32_t chromaRowMultiplier = 1;
  int32_t uOffset = 0;
  int32_t vOffset = 0;
  int32_t chromaShiftX = 0;
  int32_t chromaShiftY = 0;

  // An odd size can leave the last column or row without chroma of its own.
  bool lastColumnLacksU = false;
  bool lastColumnLacksV = false;
  bool lastRowLacksChroma = false;
};

// Empty for an unknown format. A pitch of 0 means rows without padding; planar formats ignore it.
std::optional<PixelSampler> makeSampler(PixelFormat format, int32_t width, int32_t height,
                                        int32_t pitch);

}  // namespace qev::hand
