/*
 * Reads a texture with bilinear filtering, as the texture and sampler descriptors describe it. The
 * constructor decodes the descriptors and throws a fault for formats, texture kinds or filter
 * settings beyond the supported ones. For a sample, a footprint on each axis picks two texels and
 * a weight, the four texels are blended as raw channel numbers, and only the result is scaled to
 * the range 0 to 1 and sent through the channel selectors.
 */
#include "gpu/drawing/sampler.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "gpu/bits.h"
#include "gpu/fault.h"

namespace qev::host::software_gpu {
namespace {

// Of a texture, word by word.
constexpr Bits kAddressHigh{0, 6};  // Word 1
constexpr Bits kDataFormat{20, 6};
constexpr Bits kNumberFormat{26, 4};
constexpr Bits kLastColumn{0, 14};  // Word 2
constexpr Bits kLastRow{14, 14};
constexpr Bits kSelectors{0, 12};  // Word 3
constexpr Bits kBaseLevel{12, 4};
constexpr Bits kTileMode{20, 5};
constexpr Bits kType{28, 4};
constexpr Bits kPitchLessOne{13, 14};  // Word 4
constexpr Bits kCompressed{21};        // Word 6

void requirePlain2d(std::span<const uint32_t> texture) {
  constexpr uint32_t k2d = 9;
  if (kType(texture[3]) != k2d || kBaseLevel(texture[3]) != 0 || kCompressed(texture[6]) != 0) {
    throwFault(FaultKind::kUnhandledDraw, "only level 0 of a plain 2-D texture can be sampled");
  }
}

void requireBilinearWithBorder(std::span<const uint32_t> sampler) {
  constexpr Bits kClampX{0, 3};  // Word 0
  constexpr Bits kClampY{3, 3};
  constexpr Bits kUnnormalised{15};
  constexpr Bits kMagnification{20, 2};  // Word 2
  constexpr Bits kMinification{22, 2};
  constexpr Bits kBorderColor{30, 2};  // Word 3
  constexpr uint32_t kBorder = 6;
  constexpr uint32_t kBilinear = 1;
  if (kClampX(sampler[0]) != kBorder || kClampY(sampler[0]) != kBorder ||
      kUnnormalised(sampler[0]) != 0 || kMagnification(sampler[2]) != kBilinear ||
      kMinification(sampler[2]) != kBilinear || kBorderColor(sampler[3]) != 0) {
    throwFault(FaultKind::kUnhandledDraw, "a sampler must be bilinear, with a transparent border");
  }
}

// The two texels around a coordinate, on one axis.
struct Footprint {
  Footprint(float coordinate, uint32_t texels) {
    // Further out, and for NaN, there is only more border.
    const auto size = static_cast<float>(texels);
    // Texel centres lie at halves. With 4 texels, a coordinate of 0.5 gives 1.5, which is halfway
    // between texels 1 and 2.
    const float unlimited = coordinate * size - 0.5f;
    // The comparison is false for NaN, which thus becomes -1. The limits also keep the conversion
    // to an integer below within its range.
    const float position = unlimited > -1.0f ? std::min(unlimited, size) : -1.0f;
    first = static_cast<int32_t>(std::floor(position));
    weightOfNext = position - static_cast<float>(first);
  }

  // A weight of 0 gives atFirst unchanged. At position -1 this leaves the border alone.
  Vector4 blend(Vector4 atFirst, const Vector4& atNext) const {
    for (size_t i = 0; i < atFirst.size(); ++i) {
      atFirst[i] += (atNext[i] - atFirst[i]) * weightOfNext;
    }
    return atFirst;
  }

  int32_t first;
  float weightOfNext;
};

}  // namespace

struct Sampler::Format {
  uint32_t code;
  uint32_t bytes;
  std::array<Bits, 4> channels;  // X to W. One that is missing has no bits.
};

// The result refers to a static table and stays valid for the life of the program.
const Sampler::Format& Sampler::formatOf(std::span<const uint32_t> texture) {
  constexpr uint32_t kUnorm = 0;
  static constexpr Format kFormats[] = {
      {10, 4, {{{0, 8}, {8, 8}, {16, 8}, {24, 8}}}},
      {16, 2, {{{0, 5}, {5, 6}, {11, 5}, {0, 0}}}},
      {17, 2, {{{0, 5}, {5, 5}, {10, 5}, {15, 1}}}},
      {19, 2, {{{0, 4}, {4, 4}, {8, 4}, {12, 4}}}},
  };
  const Format* found = std::ranges::find(kFormats, kDataFormat(texture[1]), &Format::code);
  if (found == std::end(kFormats) || kNumberFormat(texture[1]) != kUnorm) {
    throwFault(FaultKind::kUnhandledDraw, "texture format %u of type %u is not supported",
               kDataFormat(texture[1]), kNumberFormat(texture[1]));
  }
  return *found;
}

// format_ must be initialised before surface_, which needs its element size. The address is stored
// in units of 256 bytes, with its upper bits in the second word.
Sampler::Sampler(std::span<const uint32_t> texture, std::span<const uint32_t> sampler)
    : format_(formatOf(texture)),
      width_(kLastColumn(texture[2]) + 1),
      height_(kLastRow(texture[2]) + 1),
      selectors_(kSelectors(texture[3])),
      surface_(join(texture[0], kAddressHigh(texture[1])) << 8, kTileMode(texture[3]),
               kPitchLessOne(texture[4]) + 1, format_.bytes) {
  requirePlain2d(texture);
  requireBilinearWithBorder(sampler);
}

Vector4 Sampler::sample(float across, float down) const {
  const Footprint column(across, width_);
  const Footprint row(down, height_);
  const auto blendRow = [&](int32_t y) {
    return column.blend(texel(column.first, y), texel(column.first + 1, y));
  };
  // Scaling is linear, so doing it once after the blend gives the same as doing it for each texel,
  // apart from rounding. The selectors come last too, so a channel that selects the constant 1
  // stays 1 even over the border.
  return normaliseAndSelect(row.blend(blendRow(row.first), blendRow(row.first + 1)));
}

Vector4 Sampler::texel(int32_t x, int32_t y) const {
  // A coordinate of -1 turns into the largest unsigned number, so one comparison catches both
  // sides. Texels outside are zero in all channels, which is the transparent border.
  if (static_cast<uint32_t>(x) >= width_ || static_cast<uint32_t>(y) >= height_) {
    return {};
  }
  const std::byte* const element = surface_.element(x, y);
  uint32_t bits = 0;
  // Two calls, so that each has a constant size and becomes one load.
  if (format_.bytes == sizeof(uint32_t)) {
    std::memcpy(&bits, element, sizeof(uint32_t));
  } else {
    // Fills the low half of bits on a little-endian host. The upper half keeps its zeros.
    std::memcpy(&bits, element, sizeof(uint16_t));
  }
  Vector4 stored;
  for (size_t i = 0; i < stored.size(); ++i) {
    stored[i] = static_cast<float>(format_.channels[i](bits));
  }
  return stored;
}

Vector4 Sampler::normaliseAndSelect(const Vector4& stored) const {
  // Indexed by a selector: the constants 0 and 1, two reserved values, and the four channels.
  constexpr size_t kFirstChannel = 4;
  // The entries not listed start at zero, so a reserved selector gives 0.
  std::array<float, 8> choices = {0.0f, 1.0f};
  for (size_t i = 0; i < stored.size(); ++i) {
    // Applying the field to all ones gives its largest number, 31 for five bits. A missing channel
    // would give 0, and the lower limit of 1 turns 0 / 0 into 0 / 1.
    const uint32_t largest = std::max(format_.channels[i](UINT32_MAX), 1u);
    choices[kFirstChannel + i] = stored[i] / static_cast<float>(largest);
  }
  Vector4 color;
  for (uint32_t i = 0; i < color.size(); ++i) {
    // Each output channel has a selector of three bits, X lowest. 0xFAC holds 4, 5, 6 and 7 and so
    // keeps the channels in their order.
    color[i] = choices[Bits{3 * i, 3}(selectors_)];
  }
  return color;
}

}  // namespace qev::host::software_gpu
