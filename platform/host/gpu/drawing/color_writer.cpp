/*
 * Writes shaded pixels, given as four 16-bit floats, into colour target 0. The constructor decodes
 * the target's registers once, into a storage format, a channel order and a surface, and throws a
 * fault for what it cannot store. After that, write only reorders the channels, converts them to
 * bytes if the target needs it, and copies the result to the element that the surface finds.
 */
#include "gpu/drawing/color_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "gpu/fault.h"

namespace qev::host::software_gpu {
namespace {

using ByteColor = std::array<uint8_t, 4>;

constexpr Bits kPitchInTilesLessOne{0, 11};  // CB_COLOR0_PITCH
constexpr Bits kFormat{2, 5};                // CB_COLOR0_INFO
constexpr Bits kNumberType{8, 3};
constexpr Bits kSwap{11, 2};
constexpr Bits kTileMode{0, 5};  // CB_COLOR0_ATTRIB

constexpr uint32_t kTileWidth = 8;
constexpr uint32_t kAlternateSwap = 1;

// Throws a fault for a format that has neither halves nor bytes.
bool hasHalves(uint32_t info) {
  constexpr uint32_t k8_8_8_8 = 10;
  constexpr uint32_t k16_16_16_16 = 12;
  constexpr uint32_t kUnorm = 0;
  constexpr uint32_t kFloat = 7;
  const bool bytes = kFormat(info) == k8_8_8_8 && kNumberType(info) == kUnorm;
  const bool halves = kFormat(info) == k16_16_16_16 && kNumberType(info) == kFloat;
  if (!(bytes || halves) || kSwap(info) > kAlternateSwap) {
    throwFault(FaultKind::kUnhandledDraw,
               "target format %u of type %u with swap %u is not supported", kFormat(info),
               kNumberType(info), kSwap(info));
  }
  return halves;
}

// To the nearest step. What is negative or NaN gives 0.
uint8_t toByte(uint16_t half) {
  // Above this pattern lie the positive NaNs and, because the sign is the top bit, all negative
  // numbers, so one comparison sorts out both.
  constexpr uint16_t kInfinity = 0x7C00;
  constexpr uint32_t kAddedFractionBits = 13;
  constexpr float kBiasDifference = 0x1p112f;
  if (half > kInfinity) {
    return 0;
  }
  // The shift lines up the fraction but leaves the exponent 112 too small, which the product
  // corrects. 0x3800 becomes 2^-113, then 0.5, and is stored as 128. Infinity becomes 65536 and is
  // limited to 1.
  const float value = std::bit_cast<float>(uint32_t{half} << kAddedFractionBits) * kBiasDifference;
  return static_cast<uint8_t>(std::lround(std::min(value, 1.0f) * 255.0f));
}

}  // namespace

// storesHalves_ has to be initialised before surface_, which takes its element size from it. A
// pitch field of 79 means 80 tiles or 640 pixels.
ColorWriter::ColorWriter(const RegisterFile& registers)
    : storesHalves_(hasHalves(registers[CB_COLOR0_INFO])),
      swapsRedAndBlue_(kSwap(registers[CB_COLOR0_INFO]) == kAlternateSwap),
      surface_(uint64_t{registers[CB_COLOR0_BASE]} << 8, kTileMode(registers[CB_COLOR0_ATTRIB]),
               (kPitchInTilesLessOne(registers[CB_COLOR0_PITCH]) + 1) * kTileWidth,
               storesHalves_ ? sizeof(HalfColor) : sizeof(ByteColor)) {}

void ColorWriter::write(uint32_t x, uint32_t y, HalfColor color) const {
  if (swapsRedAndBlue_) {
    std::swap(color[0], color[2]);
  }
  if (storesHalves_) {
    std::memcpy(surface_.element(x, y), color.data(), sizeof(color));
    return;
  }
  ByteColor bytes;
  std::ranges::transform(color, bytes.begin(), toByte);
  std::memcpy(surface_.element(x, y), bytes.data(), sizeof(bytes));
}

}  // namespace qev::host::software_gpu
