// The register records that choose what a performance counter counts. See register_records.h.

#pragma once

#include <cstdint>

#include "qev/gpu/bit_field.h"

namespace qev::gpu {

// The blocks of the GPU differ only in how many events they can tell apart.
template <unsigned SelectWidth>
struct CounterSelect {
  using Select = RegisterField<0, SelectWidth>;
  using Mode = RegisterField<28, 4>;

  void init(uint32_t select, uint32_t mode) { value = Select::encode(select) | Mode::encode(mode); }

  void setSelect(uint32_t select) { Select::set(value, select); }
  void setMode(uint32_t mode) { Mode::set(value, mode); }

  uint32_t value;
};

using CounterSelect8 = CounterSelect<8>;
using CounterSelect9 = CounterSelect<9>;
using CounterSelect10 = CounterSelect<10>;
static_assert(sizeof(CounterSelect10) == 4);

// The two blocks whose events only the driver can number.
enum class CounterTranslation : uint32_t { kFirstBlock = 7, kSecondBlock = 8 };

// The hardware's select for a counter identifier; 0 if the driver fails.
uint32_t translateCounter(CounterTranslation translation, uint32_t counter);

template <CounterTranslation Translation>
struct DriverCounterSelect {
  using Select = CounterSelect10::Select;
  using Mode = CounterSelect10::Mode;

  void init(uint32_t counter, uint32_t mode) {
    value = Mode::encode(mode);
    setCounter(counter);
  }

  void setCounter(uint32_t counter) { Select::set(value, translateCounter(Translation, counter)); }
  void setMode(uint32_t mode) { Mode::set(value, mode); }

  uint32_t value;
};
static_assert(sizeof(DriverCounterSelect<CounterTranslation::kFirstBlock>) == 4);

// The select of the shader sequencer, which can count in some of its units only.
struct CounterSelectWithMasks {
  using Select = RegisterField<0, 8>;
  using BankMask = RegisterField<12, 4>;
  using ClientMask = RegisterField<16, 4>;
  using SimdMask = RegisterField<24, 4>;
  using Mode = RegisterField<28, 4>;

  void init(uint32_t select, uint32_t mode, uint32_t simdMask, uint32_t bankMask,
            uint32_t clientMask) {
    value = Select::encode(select) | Mode::encode(mode) | SimdMask::encode(simdMask) |
            BankMask::encode(bankMask) | ClientMask::encode(clientMask);
  }

  void setSelect(uint32_t select) { Select::set(value, select); }
  void setBankMask(uint32_t mask) { BankMask::set(value, mask); }
  void setClientMask(uint32_t mask) { ClientMask::set(value, mask); }
  void setSimdMask(uint32_t mask) { SimdMask::set(value, mask); }
  void setMode(uint32_t mode) { Mode::set(value, mode); }

  uint32_t value;
};
static_assert(sizeof(CounterSelectWithMasks) == 4);

}  // namespace qev::gpu
