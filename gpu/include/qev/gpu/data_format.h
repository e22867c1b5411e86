// DataFormat names the layout of a resource's elements: which channels there are, how their bits
// are read, and which channel feeds each of a program's x, y, z and w.
//
//   const auto rgba = DataFormat::buildWithDefaultSwizzle(SurfaceFormat::k8_8_8_8,
//                                                         ChannelType::kUnorm);
//   const uint32_t rowBytes = width * rgba.getBytesPerTexel();
//
// Every operation is a pure function of its arguments.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// The GPU's image data formats. The gaps (15, 23 to 31, 42 and 43) are reserved.
enum class SurfaceFormat : uint32_t {
  kInvalid = 0,
  k8 = 1,
  k16 = 2,
  k8_8 = 3,
  k32 = 4,
  k16_16 = 5,
  k10_11_11 = 6,
  k11_11_10 = 7,
  k10_10_10_2 = 8,
  k2_10_10_10 = 9,
  k8_8_8_8 = 10,
  k32_32 = 11,
  k16_16_16_16 = 12,
  k32_32_32 = 13,
  k32_32_32_32 = 14,
  k5_6_5 = 16,
  k1_5_5_5 = 17,
  k5_5_5_1 = 18,
  k4_4_4_4 = 19,
  k8_24 = 20,
  k24_8 = 21,
  kX24_8_32 = 22,
  kGbGr = 32,
  kBgRg = 33,
  k5_9_9_9 = 34,
  kBc1 = 35,
  kBc2 = 36,
  kBc3 = 37,
  kBc4 = 38,
  kBc5 = 39,
  kBc6 = 40,
  kBc7 = 41,
  kFmask8S2F1 = 44,
  kFmask8S4F1 = 45,
  kFmask8S8F1 = 46,
  kFmask8S2F2 = 47,
  kFmask8S4F2 = 48,
  kFmask8S4F4 = 49,
  kFmask16S16F1 = 50,
  kFmask16S8F2 = 51,
  kFmask32S16F2 = 52,
  kFmask32S8F4 = 53,
  kFmask32S8F8 = 54,
  kFmask64S16F4 = 55,
  kFmask64S16F8 = 56,
  k4_4 = 57,
  k6_5_5 = 58,
  k1 = 59,
  k1Reversed = 60,
};

// How the bits of a channel are read. 8, 14 and 15 are invalid.
enum class ChannelType : uint32_t {
  kUnorm = 0,
  kSnorm = 1,
  kUscaled = 2,
  kSscaled = 3,
  kUint = 4,
  kSint = 5,
  kSnormNoZero = 6,
  kFloat = 7,
  kSrgb = 9,
  kUbnorm = 10,
  kUbnormNoZero = 11,
  kUbint = 12,
  kUbscaled = 13,
};

// What feeds one destination: a constant or a channel. 3 is invalid too.
enum class Selector : uint32_t { kZero = 0, kOne = 1, kInvalid = 2, kX = 4, kY, kZ, kW };

// How the registers of a colour target spell the channel type and the selectors.
enum class NumberType : uint32_t { kUnorm = 0, kSnorm = 1, kUint = 4, kSint, kSrgb, kFloat };
enum class ComponentSwap : uint32_t { kStandard, kAlternate, kReversed, kAlternateReversed };

// How the registers of a depth target spell the formats of its planes.
enum class ZFormat : uint32_t { kInvalid = 0, k16 = 1, k32Float = 3 };
enum class StencilFormat : uint32_t { kInvalid = 0, k8 = 1 };

struct DataFormat {
  using Surface = RegisterField<0, 8, SurfaceFormat>;
  using Type = RegisterField<8, 4, ChannelType>;
  using SelectX = RegisterField<12, 3, Selector>;
  using SelectY = RegisterField<15, 3, Selector>;
  using SelectZ = RegisterField<18, 3, Selector>;
  using SelectW = RegisterField<21, 3, Selector>;
  using Selectors = RegisterField<12, 12>;  // all four, laid out as descriptors hold them

  static constexpr DataFormat build(SurfaceFormat surfaceFormat, ChannelType channelType,
                                    Selector x, Selector y, Selector z, Selector w) {
    return {Surface::encode(surfaceFormat) | Type::encode(channelType) | SelectX::encode(x) |
            SelectY::encode(y) | SelectZ::encode(z) | SelectW::encode(w)};
  }

  // The same from the block of four selectors that a descriptor holds.
  static constexpr DataFormat build(SurfaceFormat surfaceFormat, ChannelType channelType,
                                    uint32_t selectors) {
    return {Surface::encode(surfaceFormat) | Type::encode(channelType) |
            Selectors::encode(selectors)};
  }

  // Each channel feeds its own destination. A missing y or z reads 0, a missing w reads 1.
  static DataFormat buildWithDefaultSwizzle(SurfaceFormat surfaceFormat, ChannelType channelType);

  // An unknown format or swap gets the selectors 0 0 0 1.
  static DataFormat fromRenderTargetFields(SurfaceFormat format, NumberType numberType,
                                           ComponentSwap componentSwap);

  // These three give the invalid surface format for a plane that does not exist. An fmask has 2 to
  // 16 samples and at most as many fragments, up to 8.
  static DataFormat fromZFormat(ZFormat zFormat);
  static DataFormat fromStencilFormat(StencilFormat stencilFormat, ChannelType channelType);
  static DataFormat fromFmaskParameters(uint32_t log2Samples, uint32_t log2Fragments);

  constexpr SurfaceFormat getSurfaceFormat() const { return Surface::get(value); }
  constexpr ChannelType getChannelType() const { return Type::get(value); }

  // The selector of destination 0 (x) to 3 (w); Selector::kInvalid for any other.
  Selector getChannel(uint32_t destination) const;

  // An element is what memory is addressed in: a 4 x 4 block of a block-compressed format, 8 texels
  // of a 1-bit format, else one texel. Bytes are rounded down. A surface format above the last one
  // gives 0; a reserved one gives 0xFFFFFFFF channels and bits.
  uint32_t getNumComponents() const;
  uint32_t getBitsPerTexel() const;
  uint32_t getBytesPerTexel() const { return getBitsPerTexel() / 8; }
  uint32_t getBitsPerElement() const { return getBitsPerTexel() * getTexelsPerElement(); }
  uint32_t getBytesPerElement() const { return getBitsPerElement() / 8; }
  uint32_t getTexelsPerElement() const;

  // The plain format that stands for one element of a packed or compressed one.
  SurfaceFormat getElementFormat() const;

  // kInvalid unless the surface format can be a depth plane, or a stencil plane.
  ZFormat getZFormat() const;
  StencilFormat getStencilFormat() const;

  // False when a colour target cannot express the selectors, or the channel type. `out` may be null
  // and is written only on success.
  bool getRenderTargetSwap(ComponentSwap* out) const;
  bool getRenderTargetNumberType(NumberType* out) const;

  bool isBlockCompressed() const;
  bool isFmask() const;

  // Every field holds a defined value.
  bool isWellFormed() const;

  // Well formed, and no selector names a channel that the surface format lacks.
  bool isValid() const;

  friend constexpr bool operator==(DataFormat, DataFormat) = default;

  uint32_t value;
};
static_assert(sizeof(DataFormat) == 4);

}  // namespace qev::gpu
