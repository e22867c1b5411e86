/*
 * Records the commands that set up performance counters for a chosen part of the GPU and copy
 * their counts to memory. Apart from setPerfmonControl, the writers end in writeGroup, which
 * reserves room for the whole group, points GRBM_GFX_INDEX at the scope, runs a payload lambda
 * between two markers and restores the index. The payload size is worked out before the lambda
 * runs, so both must change together. If the request is out of range or counter access is off,
 * no-ops of the same size take the group's place.
 */
#include "qev/gpu/perf_counter_writers.h"

#include <bit>
#include <limits>

#include "counter_blocks.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/counter_select.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/grbm_gfx_index.h"
#include "qev/gpu/registers.h"

namespace qev::gpu {
namespace {

using packets::Marker;

// Room is reserved by these sizes before anything is emitted, so each must match its packet. A
// register write, for example, is a header, an offset and a value.
constexpr uint64_t kMarkerDwords = 2;
constexpr uint64_t kRegisterWriteDwords = 3;
constexpr uint64_t kTransferDwords = 7;

constexpr uint32_t kWordBytes = sizeof(uint32_t);
constexpr uint32_t kCountBytes = sizeof(uint64_t);

// Must agree with the transfers that copyRun emits, as it counts this number down to find the last
// one. Three counters take 1 transfer in ascending order, 6 with the high word first and 3
// otherwise.
uint64_t transfersFor(CountOrder order, uint64_t counters) {
  if (order == CountOrder::kAscending) {
    return 1;
  }
  return order == CountOrder::kHighWordFirst ? 2 * counters : counters;
}

// An SQ select that counts in some of an engine's compute units. The whole engine gets what most of
// them need, and then the others, four at most, get theirs one by one.
class MaskedSelect {
 public:
  // A full mask gives the whole engine the select and leaves no exceptions. A mask with a single
  // unit disables the engine and makes that unit the exception.
  explicit MaskedSelect(uint16_t cuMask)
      : mostCount_(std::popcount(cuMask & kAllUnits) > int{kComputeUnitsPerEngine / 2}),
        exceptions_(static_cast<uint16_t>((mostCount_ ? ~cuMask : cuMask) & kAllUnits)) {}

  uint16_t exceptions() const { return exceptions_; }
  uint32_t engineValue(uint32_t select) const { return mostCount_ ? select : disabled(select); }
  uint32_t exceptionValue(uint32_t select) const { return mostCount_ ? disabled(select) : select; }

 private:
  static constexpr uint32_t kAllUnits = (1u << kComputeUnitsPerEngine) - 1;

  static uint32_t disabled(uint32_t select) {
    using Sq = CounterSelectWithMasks;
    // Without the three masks the event stays selected but has nothing to count.
    return select & ~(Sq::SimdMask::kMask | Sq::ClientMask::kMask | Sq::BankMask::kMask);
  }

  // Must stay declared before exceptions_, whose initialiser reads it: members are initialised in
  // declaration order.
  bool mostCount_;
  uint16_t exceptions_;
};

// Unchecked: two register writes for each unit of the mask.
void setInComputeUnits(WorkCommandBuffer& commands, uint32_t se, uint16_t cuMask, uint32_t reg,
                       uint32_t value) {
  constexpr uint8_t kHardwareComputeUnits = 10;
  if (cuMask == 0) {
    return;
  }
  // The caller reserves two writes for each bit of cuMask, so the mapped mask must not have more
  // bits set than that.
  const uint32_t hardwareMask = driverMapComputeUnitMask(se, cuMask);
  GrbmGfxIndex index;
  index.setSeIndex(static_cast<uint8_t>(se));
  for (uint8_t unit = 0; unit < kHardwareComputeUnits; ++unit) {
    if ((hardwareMask >> unit & 1) != 0) {
      // The index write directs the register write after it, so the two stay in this order. The
      // index is left on the last unit until writeGroup restores it.
      index.setInstanceIndex(unit);
      commands.setUconfigReg(reg::GRBM_GFX_INDEX, index.value);
      commands.setUconfigReg(reg, value);
    }
  }
}

}  // namespace

bool PerfCounterWriters::reserveOrSkip(bool inRange, uint64_t dwords) {
  if (inRange && isPerfCounterAccessEnabled()) {
    return reserve(dwords);
  }
  // Sizes are 64-bit so that a huge count cannot wrap around: 0xFFFFFFFF selects of 3 dwords
  // exceed 32 bits, and then not even a no-op is written.
  if (dwords <= std::numeric_limits<uint32_t>::max()) {
    writeNop(kDrawRole, static_cast<uint32_t>(dwords));
  }
  return false;
}

template <class EmitPayload>
void PerfCounterWriters::writeGroup(Marker opening, Marker closing, CounterBlock block,
                                    CounterScope scope, bool validPayload, uint64_t payloadDwords,
                                    EmitPayload emitPayload) {
  // A global scope writes no index, and kAll writes one that is left in place. The frame is thus
  // 4, 7 or 10 dwords, and a single register write for one engine takes 13 in all.
  const bool setsIndex = scope.kind != CounterScope::Kind::kGlobal;
  const bool restoresIndex = setsIndex && scope.kind != CounterScope::Kind::kAll;
  const uint64_t frameDwords = 2 * kMarkerDwords + (setsIndex ? kRegisterWriteDwords : 0) +
                               (restoresIndex ? kRegisterWriteDwords : 0);
  if (!reserveOrSkip(scopeExists(block, scope) && validPayload, frameDwords + payloadDwords)) {
    return;
  }
  emit(packets::marker(opening));
  if (setsIndex) {
    setUconfigReg(reg::GRBM_GFX_INDEX, gfxIndexOf(block, scope));
  }
  emitPayload();
  // Without this, later register writes would still reach only the units of this scope.
  if (restoresIndex) {
    setUconfigReg(reg::GRBM_GFX_INDEX, GrbmGfxIndex::kBroadcast);
  }
  emit(packets::marker(closing));
}

void PerfCounterWriters::selectRun(CounterBlock block, CounterScope scope, uint32_t first,
                                   uint32_t count, const uint32_t* selects) {
  const CounterRegisters& registers = registersOf(block);
  const auto emitSelects = [&] {
    for (uint32_t i = 0; i < count; ++i) {
      setUconfigReg(registers.selects[first + i], selects[i] & registers.selectMask);
    }
  };
  writeGroup(Marker::kCounterSelectBegin, Marker::kCounterSelectEnd, block, scope,
             registers.holds(first, count), count * kRegisterWriteDwords, emitSelects);
}

void PerfCounterWriters::copyRun(CounterBlock block, CounterScope scope, uint32_t first,
                                 uint32_t count, uint64_t dst) {
  const CounterRegisters& registers = registersOf(block);
  const uint64_t transfers = transfersFor(registers.order, count);

  // The transfers fill the destination front to back, and the command processor waits for the last.
  uint64_t transfersLeft = transfers;
  const auto transfer = [&](DmaSource source, uint32_t reg, uint32_t bytes) {
    --transfersLeft;
    // The register's address is given in bytes, hence the factor. Only the final transfer asks for
    // the wait.
    dmaData(DmaDestination::kMemory, dst, source, uint64_t{reg} * kWordBytes, bytes,
            transfersLeft == 0);
    dst += bytes;
  };
  const auto emitTransfers = [&] {
    if (registers.order == CountOrder::kAscending) {
      transfer(DmaSource::kRegister, registers.lowCount(first), count * kCountBytes);
      return;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t low = registers.lowCount(first + i);
      if (registers.order == CountOrder::kHighWordFirst) {
        // The high word sits one register below the low one. Copying the low word first gives a
        // little-endian 64-bit count: low at dst, high at dst + 4.
        transfer(DmaSource::kRegisterNoIncrement, low, kWordBytes);
        transfer(DmaSource::kRegisterNoIncrement, low - 1, kWordBytes);
      } else {
        transfer(DmaSource::kRegister, low, kCountBytes);
      }
    }
  };
  writeGroup(Marker::kCounterCopyBegin, Marker::kCounterCopyEnd, block, scope,
             registers.holds(first, count), transfers * kTransferDwords, emitTransfers);
}

void PerfCounterWriters::selectSqPerfCounterForSeCus(uint32_t se, uint32_t counter, uint32_t select,
                                                     uint32_t cuMask) {
  const auto mask = static_cast<uint16_t>(cuMask);
  selectSqPerfCountersForSeCus(se, counter, 1, &select, &mask);
}

void PerfCounterWriters::selectSqPerfCountersForSeCus(uint32_t se, uint32_t first, uint32_t count,
                                                      const uint32_t* selects,
                                                      const uint16_t* cuMasks) {
  const CounterRegisters& registers = registersOf(CounterBlock::kSq);
  uint64_t exceptions = 0;
  // Counted ahead of the reservation, which needs two writes per excepted unit. Two counters with
  // 0 and 3 exceptions take (2 + 6) * 3 = 24 payload dwords. A null mask array skips the loop and
  // is rejected below.
  for (uint32_t i = 0; cuMasks != nullptr && i < count; ++i) {
    exceptions += std::popcount(MaskedSelect(cuMasks[i]).exceptions());
  }
  const auto emitSelects = [&] {
    // The engine-wide values go first. The exceptions move the index to single units, and an
    // engine-wide write after them would overwrite what they set.
    for (uint32_t i = 0; i < count; ++i) {
      setUconfigReg(registers.selects[first + i], MaskedSelect(cuMasks[i]).engineValue(selects[i]));
    }
    for (uint32_t i = 0; i < count; ++i) {
      const MaskedSelect masked(cuMasks[i]);
      setInComputeUnits(*this, se, masked.exceptions(), registers.selects[first + i],
                        masked.exceptionValue(selects[i]));
    }
  };
  const bool valid = registers.holds(first, count) && selects != nullptr && cuMasks != nullptr;
  writeGroup(Marker::kCounterSelectBegin, Marker::kCounterSelectEnd, CounterBlock::kSq,
             CounterScope::engine(se), valid, (count + 2 * exceptions) * kRegisterWriteDwords,
             emitSelects);
}

void PerfCounterWriters::setPerfmonControl(uint32_t value) {
  // Stands alone, without markers or index, and becomes three dwords of no-op while access is off.
  if (reserveOrSkip(true, kRegisterWriteDwords)) {
    setUconfigReg(reg::CP_PERFMON_CNTL, value);
  }
}

void PerfCounterWriters::writeControl(CounterBlock block, CounterScope scope, uint32_t reg,
                                      uint32_t value) {
  writeGroup(Marker::kCounterSelectBegin, Marker::kCounterSelectEnd, block, scope, true,
             kRegisterWriteDwords, [&] { setUconfigReg(reg, value); });
}

void PerfCounterWriters::setSpiPerfCounterBinsForSe(uint32_t se, uint32_t value) {
  writeControl(CounterBlock::kSpi, CounterScope::engine(se), reg::SPI_PERFCOUNTER_BINS, value);
}

// If the scope comes out as all engines, writeGroup has nothing to restore and the group takes 10
// dwords instead of 13.
void PerfCounterWriters::setSpiPerfCounterBinsForSeOrAll(uint32_t se, uint32_t value) {
  writeControl(CounterBlock::kSpi, CounterScope::engineOrAll(se), reg::SPI_PERFCOUNTER_BINS, value);
}

void PerfCounterWriters::setCbPerfCounterFilterForSeInstance(uint32_t se, uint32_t instance,
                                                             uint32_t value) {
  writeControl(CounterBlock::kCb, CounterScope::unit(se, instance), reg::CB_PERFCOUNTER_FILTER,
               value);
}

void PerfCounterWriters::setCbPerfCounterFilterForSeOrAll(uint32_t se, uint32_t value) {
  writeControl(CounterBlock::kCb, CounterScope::engineOrAll(se), reg::CB_PERFCOUNTER_FILTER, value);
}

void PerfCounterWriters::setSqPerfCounterControlForSe(uint32_t se, uint32_t value) {
  writeControl(CounterBlock::kSq, CounterScope::engine(se), reg::SQ_PERFCOUNTER_CTRL, value);
}

// The value goes out as given; the select mask that selectRun applies has no part in control
// registers.
void PerfCounterWriters::setSqPerfCounterControlForSeOrAll(uint32_t se, uint32_t value) {
  writeControl(CounterBlock::kSq, CounterScope::engineOrAll(se), reg::SQ_PERFCOUNTER_CTRL, value);
}

}  // namespace qev::gpu
