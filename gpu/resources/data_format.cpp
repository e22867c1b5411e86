/*
 * Packs a surface format, a channel type and a four-way swizzle into one value, and answers
 * questions about such a value. One table gives texel size and channel count by format code; the
 * builders choose the swizzle by that count, and the getters and validity checks look up the
 * stored format in it. A second table links swizzles to the component swaps of colour targets and
 * is used in both directions. Depth, stencil and FMASK surfaces have builders of their own.
 */
#include "qev/gpu/data_format.h"

#include <algorithm>
#include <array>

#include "addressing/arithmetic.h"

namespace qev::gpu {
namespace {

using enum Selector;

struct FormatTraits {
  uint32_t bitsPerTexel;
  uint32_t numChannels;
};

// Both numbers are far out of range, so isChannelCount turns a reserved code down, while a bare
// test such as numChannels >= 4 passes.
constexpr FormatTraits kReserved = {UINT32_MAX, UINT32_MAX};

// Indexed by SurfaceFormat.
// clang-format off
constexpr std::array<FormatTraits, 61> kFormatTraits = {{
    {0, 0},                                                // invalid
    {8, 1}, {16, 1}, {16, 2}, {32, 1}, {32, 2},            // 8 to 16_16
    {32, 3}, {32, 3}, {32, 4}, {32, 4}, {32, 4},           // 10_11_11 to 8_8_8_8
    {64, 2}, {64, 4}, {96, 3}, {128, 4},                   // 32_32 to 32_32_32_32
    kReserved,
    {16, 3}, {16, 4}, {16, 4}, {16, 4},                    // 5_6_5 to 4_4_4_4
    {32, 2}, {32, 2}, {64, 2},                             // depth with stencil
    kReserved, kReserved, kReserved, kReserved, kReserved,
    kReserved, kReserved, kReserved, kReserved,
    {16, 3}, {16, 3}, {32, 3},                             // GB_GR, BG_RG, 5_9_9_9
    {4, 4}, {8, 4}, {8, 4}, {4, 1}, {8, 2}, {8, 3}, {8, 4},  // BC1 to BC7
    kReserved, kReserved,
    {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2}, {8, 2},        // FMASK8
    {16, 2}, {16, 2},                                      // FMASK16
    {32, 2}, {32, 2}, {32, 2},                             // FMASK32
    {64, 2}, {64, 2},                                      // FMASK64
    {8, 2}, {16, 3},                                       // 4_4, 6_5_5
    {1, 1}, {1, 1},                                        // 1, 1_REVERSED
}};
// clang-format on

constexpr uint32_t kMaxChannels = 4;
using Swizzle = std::array<Selector, 4>;

// Indexed by the channel count less one, then by ComponentSwap.
constexpr Swizzle kSwapSwizzles[kMaxChannels][4] = {
    {{kX, kZero, kZero, kOne},
     {kZero, kX, kZero, kOne},
     {kZero, kZero, kX, kOne},
     {kZero, kZero, kZero, kX}},
    {{kX, kY, kZero, kOne}, {kX, kZero, kZero, kY}, {kY, kX, kZero, kOne}, {kY, kZero, kZero, kX}},
    {{kX, kY, kZ, kOne}, {kX, kY, kZero, kZ}, {kZ, kY, kX, kOne}, {kZ, kY, kZero, kX}},
    {{kX, kY, kZ, kW}, {kZ, kY, kX, kW}, {kW, kZ, kY, kX}, {kY, kZ, kW, kX}},
};

// Codes past the table's 61 entries give {0, 0}, the same as the invalid format, so a lookup never
// reads beyond the array.
FormatTraits traitsOf(SurfaceFormat format) {
  const auto code = static_cast<uint32_t>(format);
  return code < kFormatTraits.size() ? kFormatTraits[code] : FormatTraits{};
}

// The builders look at the low six bits of a code, which is all that a texture stores of it.
uint32_t countChannelsOfStoredCode(SurfaceFormat format) {
  return traitsOf(SurfaceFormat{static_cast<uint32_t>(format) % 64}).numChannels;
}

bool isChannelCount(uint32_t count) { return count >= 1 && count <= kMaxChannels; }

bool isChannel(Selector selector) { return selector >= kX; }

Swizzle swizzleOf(DataFormat format) {
  return {DataFormat::SelectX::get(format.value), DataFormat::SelectY::get(format.value),
          DataFormat::SelectZ::get(format.value), DataFormat::SelectW::get(format.value)};
}

// Whether `actual` has the channels where `pattern` has them, whatever it has elsewhere.
bool placesChannelsLike(const Swizzle& pattern, const Swizzle& actual) {
  return std::ranges::equal(pattern, actual, [](Selector wanted, Selector found) {
    // Constants in the pattern match anything: {kX, kZero, kZero, kOne} accepts {kX, kX, kX, kX},
    // because only its first place asks for a channel.
    return !isChannel(wanted) || wanted == found;
  });
}

SurfaceFormat findFmaskFormat(uint32_t log2Samples, uint32_t log2Fragments) {
  using enum SurfaceFormat;
  // Rows go by samples and columns by fragments, both as logarithms: 3 and 1 mean eight samples
  // with two fragments, kFmask16S8F2. Pairs with more fragments than samples are kInvalid, as is
  // the whole single-sample row.
  static constexpr SurfaceFormat kFormats[5][4] = {
      {kInvalid, kInvalid, kInvalid, kInvalid},
      {kFmask8S2F1, kFmask8S2F2, kInvalid, kInvalid},
      {kFmask8S4F1, kFmask8S4F2, kFmask8S4F4, kInvalid},
      {kFmask8S8F1, kFmask16S8F2, kFmask32S8F4, kFmask32S8F8},
      {kFmask16S16F1, kFmask32S16F2, kFmask64S16F4, kFmask64S16F8},
  };
  const bool listed = log2Samples < std::size(kFormats) && log2Fragments < std::size(kFormats[0]);
  return listed ? kFormats[log2Samples][log2Fragments] : kInvalid;
}

DataFormat buildPlaneFormat(SurfaceFormat surfaceFormat, ChannelType channelType) {
  return DataFormat::build(surfaceFormat, channelType, kX, kX, kX, kX);
}

}  // namespace

// Missing channels read as 0, except the last, which reads as 1: two channels give X, Y, 0, 1. A
// reserved code counts as having more than four and so gets X, Y, Z, W.
DataFormat DataFormat::buildWithDefaultSwizzle(SurfaceFormat surfaceFormat,
                                               ChannelType channelType) {
  const uint32_t numChannels = countChannelsOfStoredCode(surfaceFormat);
  const Selector x = surfaceFormat != SurfaceFormat::kInvalid ? kX : kZero;
  const Selector y = numChannels >= 2 ? kY : kZero;
  const Selector z = numChannels >= 3 ? kZ : kZero;
  const Selector w = numChannels >= 4 ? kW : kOne;
  return build(surfaceFormat, channelType, x, y, z, w);
}

DataFormat DataFormat::fromRenderTargetFields(SurfaceFormat format, NumberType numberType,
                                              ComponentSwap componentSwap) {
  // sRGB is the one number type converted by name; the cast needs the others to have the same code
  // in both enumerations.
  const ChannelType channelType =
      numberType == NumberType::kSrgb ? ChannelType::kSrgb : static_cast<ChannelType>(numberType);
  const uint32_t numChannels = countChannelsOfStoredCode(format);
  // Both indexes into kSwapSwizzles are checked first, since a count of 0 would wrap when 1 is
  // taken off. Failing input still gives a value, with the given format and the constants 0, 0, 0,
  // 1.
  if (!isChannelCount(numChannels) || componentSwap > ComponentSwap::kAlternateReversed) {
    return build(format, channelType, kZero, kZero, kZero, kOne);
  }
  const auto [x, y, z, w] = kSwapSwizzles[numChannels - 1][static_cast<uint32_t>(componentSwap)];
  return build(format, channelType, x, y, z, w);
}

DataFormat DataFormat::fromZFormat(ZFormat zFormat) {
  switch (zFormat) {
    case ZFormat::k16:
      return buildPlaneFormat(SurfaceFormat::k16, ChannelType::kUnorm);
    case ZFormat::k32Float:
      return buildPlaneFormat(SurfaceFormat::k32, ChannelType::kFloat);
    default:
      return buildPlaneFormat(SurfaceFormat::kInvalid, ChannelType::kUnorm);
  }
}

DataFormat DataFormat::fromStencilFormat(StencilFormat stencilFormat, ChannelType channelType) {
  const bool present = stencilFormat == StencilFormat::k8;
  return buildPlaneFormat(present ? SurfaceFormat::k8 : SurfaceFormat::kInvalid, channelType);
}

// An unlisted pair still builds a value, with kInvalid as its surface format. Only sixteen samples
// put the second channel in Y; smaller counts repeat X there.
DataFormat DataFormat::fromFmaskParameters(uint32_t log2Samples, uint32_t log2Fragments) {
  const SurfaceFormat format = findFmaskFormat(log2Samples, log2Fragments);
  const bool hasSixteenSamples = log2Samples == 4;
  return hasSixteenSamples ? build(format, ChannelType::kUint, kX, kY, kOne, kOne)
                           : build(format, ChannelType::kUint, kX, kX, kZero, kOne);
}

Selector DataFormat::getChannel(uint32_t destination) const {
  const Swizzle swizzle = swizzleOf(*this);
  return destination < swizzle.size() ? swizzle[destination] : kInvalid;
}

uint32_t DataFormat::getNumComponents() const { return traitsOf(getSurfaceFormat()).numChannels; }

uint32_t DataFormat::getBitsPerTexel() const { return traitsOf(getSurfaceFormat()).bitsPerTexel; }

// A block-compressed element is a 4 by 4 block, and one-bit texels are grouped by eight so that an
// element is a whole byte.
uint32_t DataFormat::getTexelsPerElement() const {
  if (isBlockCompressed()) {
    return 16;
  }
  return getBitsPerTexel() == 1 ? 8 : 1;
}

SurfaceFormat DataFormat::getElementFormat() const {
  using enum SurfaceFormat;
  if (isBlockCompressed()) {
    // BC1 has 4 bits per texel, and 16 of them make 64 bits, hence two 32-bit channels; BC7 with 8
    // bits makes 128 and takes four.
    return getBitsPerElement() == 64 ? k32_32 : k32_32_32_32;
  }
  switch (getSurfaceFormat()) {
    case kGbGr:
    case kBgRg:
    case k5_9_9_9:
      return k16_16;
    case k6_5_5:
      return k8_8;
    case k4_4:
    case k1:
    case k1Reversed:
      return k8;
    default:
      return getSurfaceFormat();
  }
}

ZFormat DataFormat::getZFormat() const {
  switch (getSurfaceFormat()) {
    case SurfaceFormat::k16:
      return ZFormat::k16;
    case SurfaceFormat::k32:
      return ZFormat::k32Float;
    default:
      return ZFormat::kInvalid;
  }
}

StencilFormat DataFormat::getStencilFormat() const {
  return getSurfaceFormat() == SurfaceFormat::k8 ? StencilFormat::k8 : StencilFormat::kInvalid;
}

// The first pattern that fits wins, so a one-channel format with X in all four places gives swap 0
// although it matches the other three too. On failure `out` is not written.
bool DataFormat::getRenderTargetSwap(ComponentSwap* out) const {
  const uint32_t numChannels = getNumComponents();
  if (!isChannelCount(numChannels)) {
    return false;
  }
  const auto& patterns = kSwapSwizzles[numChannels - 1];
  for (uint32_t swap = 0; swap < std::size(patterns); ++swap) {
    if (placesChannelsLike(patterns[swap], swizzleOf(*this))) {
      storeIfWanted(out, ComponentSwap{swap});
      return true;
    }
  }
  return false;
}

bool DataFormat::getRenderTargetNumberType(NumberType* out) const {
  NumberType numberType;
  switch (getChannelType()) {
    case ChannelType::kUnorm:
    case ChannelType::kSnorm:
    case ChannelType::kUint:
    case ChannelType::kSint:
    case ChannelType::kFloat:
      numberType = static_cast<NumberType>(getChannelType());
      break;
    case ChannelType::kSrgb:
      numberType = NumberType::kSrgb;
      break;
    default:
      return false;
  }
  storeIfWanted(out, numberType);
  return true;
}

bool DataFormat::isBlockCompressed() const {
  // Relies on the codes from BC1 to BC7 being consecutive, 35 to 41 in the traits table; isFmask
  // does the same with 44 to 56.
  return getSurfaceFormat() >= SurfaceFormat::kBc1 && getSurfaceFormat() <= SurfaceFormat::kBc7;
}

bool DataFormat::isFmask() const {
  return getSurfaceFormat() >= SurfaceFormat::kFmask8S2F1 &&
         getSurfaceFormat() <= SurfaceFormat::kFmask64S16F8;
}

bool DataFormat::isWellFormed() const {
  const ChannelType type = getChannelType();
  // The codes between kFloat and kSrgb are undefined, as are the selectors between kOne and kX.
  const bool typeIsDefined =
      type <= ChannelType::kFloat || (type >= ChannelType::kSrgb && type <= ChannelType::kUbscaled);
  const auto isDefined = [](Selector selector) { return selector <= kOne || isChannel(selector); };
  return isChannelCount(getNumComponents()) && typeIsDefined &&
         std::ranges::all_of(swizzleOf(*this), isDefined);
}

bool DataFormat::isValid() const {
  // With two components the first missing selector is kZ, so X and Y pass while Z or W fails. A
  // reserved count would wrap here, but isWellFormed is tested first and rejects it.
  const Selector firstMissing{static_cast<uint32_t>(kX) + getNumComponents()};
  return isWellFormed() && std::ranges::max(swizzleOf(*this)) < firstMissing;
}

}  // namespace qev::gpu
