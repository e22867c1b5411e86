// The register records of which only the layout is fixed, so that their fields are named for where
// they lie. See register_records.h.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// Two flags.
struct FlagPairRecord {
  using Bit5 = RegisterFlag<5>;
  using Bit6 = RegisterFlag<6>;

  void init() { value = 0; }

  void setBit5(bool on) { Bit5::set(value, on); }
  void setBit6(bool on) { Bit6::set(value, on); }

  bool getBit5() const { return Bit5::get(value); }
  bool getBit6() const { return Bit6::get(value); }

  uint32_t value;
};
static_assert(sizeof(FlagPairRecord) == 4);

// Three flags.
struct ThreeFlagRecord {
  using Bit0 = RegisterFlag<0>;
  using Bit1 = RegisterFlag<1>;
  using Bit2 = RegisterFlag<2>;

  void init() { value = 0; }

  void setBit0(bool on) { Bit0::set(value, on); }
  void setBit1(bool on) { Bit1::set(value, on); }
  void setBit2(bool on) { Bit2::set(value, on); }

  uint32_t value;
};
static_assert(sizeof(ThreeFlagRecord) == 4);

// A comparison with its two operands, and a flag.
struct CompareFieldsRecord {
  using Bits0To2 = RegisterField<0, 3>;
  using Bits4To11 = RegisterField<4, 8>;
  using Bits12To19 = RegisterField<12, 8>;
  using Bit24 = RegisterFlag<24>;

  void init() { value = 0; }

  void setBits0To2(uint32_t bits) { Bits0To2::set(value, bits); }
  void setBits4To11(uint32_t bits) { Bits4To11::set(value, bits); }
  void setBits12To19(uint32_t bits) { Bits12To19::set(value, bits); }
  void setBit24(bool on) { Bit24::set(value, on); }

  // Not masked: these also return every field above theirs.
  uint32_t getFromBit4() const { return value >> 4; }
  uint32_t getFromBit12() const { return value >> 12; }

  uint32_t getBits0To2() const { return Bits0To2::get(value); }

  uint32_t value;
};
static_assert(sizeof(CompareFieldsRecord) == 4);

// Three bytes and two smaller fields.
struct PackedBytesRecord {
  using Byte0 = RegisterField<0, 8>;
  using Byte1 = RegisterField<8, 8>;
  using Byte2 = RegisterField<16, 8>;
  using Bits24To28 = RegisterField<24, 5>;
  using Bits29To31 = RegisterField<29, 3>;

  void init() { value = 0; }

  void setByte0(uint32_t bits) { Byte0::set(value, bits); }
  void setByte1(uint32_t bits) { Byte1::set(value, bits); }
  void setByte2(uint32_t bits) { Byte2::set(value, bits); }
  void setBits24To28(uint32_t bits) { Bits24To28::set(value, bits); }
  void setBits29To31(uint32_t bits) { Bits29To31::set(value, bits); }

  uint32_t value;
};
static_assert(sizeof(PackedBytesRecord) == 4);

// Three fields that are given together.
struct ThreeFieldRecord {
  using A = RegisterField<0, 4>;
  using B = RegisterField<8, 2>;
  using C = RegisterFlag<10>;

  void init(uint32_t a, uint32_t b, bool c) { value = A::encode(a) | B::encode(b) | C::encode(c); }

  void setA(uint32_t bits) { A::set(value, bits); }
  void setB(uint32_t bits) { B::set(value, bits); }
  void setC(bool on) { C::set(value, on); }

  uint32_t value;
};
static_assert(sizeof(ThreeFieldRecord) == 4);

// Six overrides, each an enable bit with its value right above it. Setting one enables it; clearing
// one zeroes both. There is no initialiser.
struct OverrideFieldsRecord {
  template <unsigned EnableBit, unsigned ValueWidth>
  struct Override {
    using Both = RegisterField<EnableBit, 1 + ValueWidth>;
    static void set(uint32_t& word, uint32_t bits) { Both::set(word, bits << 1 | 1); }
    static void clear(uint32_t& word) { Both::set(word, 0); }
  };

  using Override0 = Override<0, 3>;
  using Override1 = Override<4, 5>;
  using Override2 = Override<10, 1>;
  using Override3 = Override<12, 3>;
  using Override4 = Override<17, 3>;
  using Override5 = Override<21, 2>;

  void setOverride0(uint32_t bits) { Override0::set(value, bits); }
  void setOverride1(uint32_t bits) { Override1::set(value, bits); }
  void setOverride2(uint32_t bits) { Override2::set(value, bits); }
  void setOverride3(uint32_t bits) { Override3::set(value, bits); }
  void setOverride4(uint32_t bits) { Override4::set(value, bits); }
  void setOverride5(uint32_t bits) { Override5::set(value, bits); }

  void clearOverride0() { Override0::clear(value); }
  void clearOverride1() { Override1::clear(value); }
  void clearOverride2() { Override2::clear(value); }
  void clearOverride3() { Override3::clear(value); }
  void clearOverride4() { Override4::clear(value); }
  void clearOverride5() { Override5::clear(value); }

  uint32_t value;
};
static_assert(sizeof(OverrideFieldsRecord) == 4);

// Seven flags that are addressed by index, a field and one more flag. There is no initialiser.
struct IndexedFlagsRecord {
  static constexpr uint32_t kNumFlags = 7;
  using Flags1To6 = RegisterField<0, 6>;
  using Flag0 = RegisterFlag<6>;
  using Bits8To12 = RegisterField<8, 5>;
  using Bit13 = RegisterFlag<13>;

  // Bit i of `mask` is flag i. An index above 6 does nothing.
  void setFlags(uint32_t mask) {
    Flag0::set(value, (mask & 1) != 0);
    Flags1To6::set(value, mask >> 1);
  }
  void setFlag(uint32_t index) { setFlags(getFlags() | maskOf(index)); }
  void clearFlag(uint32_t index) { setFlags(getFlags() & ~maskOf(index)); }

  void setBits8To12(uint32_t bits) { Bits8To12::set(value, bits); }
  void setBit13() { Bit13::set(value, true); }
  void clearBit13() { Bit13::set(value, false); }

  uint32_t value;

 private:
  static uint32_t maskOf(uint32_t index) { return index < kNumFlags ? 1u << index : 0; }
  uint32_t getFlags() const { return Flags1To6::get(value) << 1 | (Flag0::get(value) ? 1 : 0); }
};
static_assert(sizeof(IndexedFlagsRecord) == 4);

}  // namespace qev::gpu
