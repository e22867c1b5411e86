// The register records that say how a pixel reaches the colour targets.
// See register_records.h.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// CB_BLEND0_CONTROL
struct BlendControl {
  using ColorSourceFactor = RegisterField<0, 5>;
  using ColorFunction = RegisterField<5, 3>;
  using ColorDestinationFactor = RegisterField<8, 5>;
  using AlphaSourceFactor = RegisterField<16, 5>;
  using AlphaFunction = RegisterField<21, 3>;
  using AlphaDestinationFactor = RegisterField<24, 5>;
  using SeparateAlpha = RegisterFlag<29>;
  using Enable = RegisterFlag<30>;

  // Must come before any setter: there is no constructor, and each setter keeps the bits of
  // `value` outside its own field.
  void init() { value = 0; }

  void setSeparateAlpha(bool on) { SeparateAlpha::set(value, on); }
  void setEnable(bool on) { Enable::set(value, on); }

  // Factors keep five bits and the function three; higher bits are dropped. Factors 4 and 5 with
  // function 0 give 0x504. Enable is a separate bit and is left as it was.
  void setColorEquation(uint32_t sourceFactor, uint32_t function, uint32_t destinationFactor) {
    ColorSourceFactor::set(value, sourceFactor);
    ColorFunction::set(value, function);
    ColorDestinationFactor::set(value, destinationFactor);
  }

  // The same layout as for colour, 16 bits higher, so 4, 0 and 5 give 0x05040000. This does not
  // set SeparateAlpha; setSeparateAlpha() does.
  void setAlphaEquation(uint32_t sourceFactor, uint32_t function, uint32_t destinationFactor) {
    AlphaSourceFactor::set(value, sourceFactor);
    AlphaFunction::set(value, function);
    AlphaDestinationFactor::set(value, destinationFactor);
  }

  uint32_t getColorSourceFactor() const { return ColorSourceFactor::get(value); }
  uint32_t getColorFunction() const { return ColorFunction::get(value); }
  uint32_t getColorDestinationFactor() const { return ColorDestinationFactor::get(value); }
  uint32_t getAlphaSourceFactor() const { return AlphaSourceFactor::get(value); }
  uint32_t getAlphaFunction() const { return AlphaFunction::get(value); }
  uint32_t getAlphaDestinationFactor() const { return AlphaDestinationFactor::get(value); }
  bool getSeparateAlpha() const { return SeparateAlpha::get(value); }
  bool getEnable() const { return Enable::get(value); }

  uint32_t value;
};
static_assert(sizeof(BlendControl) == 4);

// DB_ALPHA_TO_MASK
struct AlphaToMaskControl {
  using Enable = RegisterFlag<0>;
  using Offset0 = RegisterField<8, 2>;  // the dither offsets of the four pixels of a quad
  using Offset1 = RegisterField<10, 2>;
  using Offset2 = RegisterField<12, 2>;
  using Offset3 = RegisterField<14, 2>;
  using OffsetRound = RegisterFlag<16>;

  // Clears the word before the offsets go in, because their setters keep all other bits. Four
  // offsets of 2 give 0xAA00, with the enable and rounding bits off.
  void init() {
    value = 0;
    setOffsets(2, 2, 2, 2);
  }

  void setEnable(bool on) { Enable::set(value, on); }
  void setOffsetRound(bool on) { OffsetRound::set(value, on); }

  // Each offset keeps its low two bits, so 5 is stored as 1.
  void setOffsets(uint32_t offset0, uint32_t offset1, uint32_t offset2, uint32_t offset3) {
    Offset0::set(value, offset0);
    Offset1::set(value, offset1);
    Offset2::set(value, offset2);
    Offset3::set(value, offset3);
  }

  bool getEnable() const { return Enable::get(value); }
  uint32_t getOffset0() const { return Offset0::get(value); }
  uint32_t getOffset1() const { return Offset1::get(value); }
  uint32_t getOffset2() const { return Offset2::get(value); }
  uint32_t getOffset3() const { return Offset3::get(value); }
  bool getOffsetRound() const { return OffsetRound::get(value); }

  uint32_t value;
};
static_assert(sizeof(AlphaToMaskControl) == 4);

// CB_TARGET_MASK: four bits for each of the eight targets, one for each channel that is written.
struct TargetChannelMask {
  static constexpr uint32_t kNumBytes = 4;
  using LowMask = RegisterField<0, 4>;  // within a byte
  using HighMask = RegisterField<4, 4>;

  // Replaces the whole word, so no earlier value is needed. Each mask is cut to four bits before
  // it is placed; 0xF for target 0 and 0x3 for target 1 give 0x3F in the lowest byte.
  void init(uint32_t mask0, uint32_t mask1, uint32_t mask2, uint32_t mask3, uint32_t mask4,
            uint32_t mask5, uint32_t mask6, uint32_t mask7) {
    value = pair(mask0, mask1) | pair(mask2, mask3) << 8 | pair(mask4, mask5) << 16 |
            pair(mask6, mask7) << 24;
  }

  // Byte i holds the masks of targets 2i (low) and 2i + 1 (high). An index above 3 does nothing.
  void setByte(uint32_t index, uint8_t masks) {
    replace(index, LowMask::kMask | HighMask::kMask, masks);
  }
  // `index` counts bytes, not targets: index 2 changes target 4 in bits 16-19 here, and target 5
  // in bits 20-23 through setHighMask().
  void setLowMask(uint32_t index, uint32_t mask) {
    replace(index, LowMask::kMask, LowMask::encode(mask));
  }
  void setHighMask(uint32_t index, uint32_t mask) {
    replace(index, HighMask::kMask, HighMask::encode(mask));
  }

  uint32_t value;

 private:
  static uint32_t pair(uint32_t low, uint32_t high) {
    return LowMask::encode(low) | HighMask::encode(high);
  }

  // `replaced` and `bits` are given relative to the byte and moved up by 8 * index. `bits` must
  // lie within `replaced`, as it is not masked here; the callers ensure this with encode() or an
  // eight-bit parameter. The index is tested first because index 4 would shift a 32-bit value by
  // 32, which is undefined.
  void replace(uint32_t index, uint32_t replaced, uint32_t bits) {
    if (index < kNumBytes) {
      value = (value & ~(replaced << index * 8)) | bits << index * 8;
    }
  }
};
static_assert(sizeof(TargetChannelMask) == 4);

}  // namespace qev::gpu
