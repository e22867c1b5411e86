// The performance-counter writers of DrawCommandBuffer. A select chooses the event that a counter
// counts (counter_select.h builds the values), and a copy stores its 64-bit count in memory:
//
//   commands.selectCbPerfCounterForSeOrAll(kAllShaderEngines, 0, select.value);
//   commands.setPerfmonControl(start);
//   ... draws ...
//   commands.setPerfmonControl(stop);
//   commands.copyCbPerfCounterForSeInstance(se, instance, 0, gpuAddress(&count));
//
// A plural name takes a run of `count` counters from `first` on: it reads `count` selects, or
// stores `count` values of 8 bytes each. The name's ending says which copies of the block it means:
//
//   (none)           the only one
//   ForInstance      one of the chip's
//   ForAllInstances  all of those
//   ForSe            those in shader engine `se`, which is below getShaderEngineCount()
//   ForSeOrAll       the same, or all for kAllShaderEngines; here `se` is not checked
//   ForSeInstance    one in that engine
//   ForSeCu          that of the engine's compute unit `cu`, 0 to 8
//
// No writer reports an error. When an index or a counter is out of range, or without
// isPerfCounterAccessEnabled(), it leaves a NOP as long as its packets would have been, so the
// buffer's layout stays the same. Room is reserved as command_buffer.h says.

#pragma once

#include <cstdint>

#include "qev/gpu/counter_scope.h"
#include "qev/gpu/work_command_buffer.h"

namespace qev::gpu {

// Records the packets that choose what the performance counters count, set what a block's counters
// share, and store the counts in memory. The inline writers hold no logic of their own: each turns
// its arguments into a block, a CounterScope and a run of counters, and hands them to selectRun()
// or copyRun(), so their checks and packets are changed in one place. A call measures nothing
// itself; the effect comes when the GPU executes the buffer. What counts is therefore the order of
// the packets: selects and shared settings, start, the work, stop, then the copies.
class PerfCounterWriters : public WorkCommandBuffer {
 public:
  // Starts, stops and resets all counters: the value goes to CP_PERFMON_CNTL.
  void setPerfmonControl(uint32_t value);

  // What the counters of a block have in common.
  void setSpiPerfCounterBinsForSe(uint32_t se, uint32_t value);
  // The bins belong to the block and not to a counter, so a new value applies to all 6 SPI
  // counters of each engine it reaches.
  void setSpiPerfCounterBinsForSeOrAll(uint32_t se, uint32_t value);
  // An engine has 4 colour blocks, so filtering them one by one takes 4 calls, with `instance` 0
  // to 3. The 4 counters of an instance share the filter and cannot be filtered differently at the
  // same time.
  void setCbPerfCounterFilterForSeInstance(uint32_t se, uint32_t instance, uint32_t value);
  void setCbPerfCounterFilterForSeOrAll(uint32_t se, uint32_t value);
  // All 16 SQ counters of the engine depend on this one value, so changing it for the sake of one
  // counter changes it for the others too.
  void setSqPerfCounterControlForSe(uint32_t se, uint32_t value);
  // To make one engine differ, write the common value here first and the exception with
  // setSqPerfCounterControlForSe() after it. In the reverse order the broadcast overwrites the
  // exception.
  void setSqPerfCounterControlForSeOrAll(uint32_t se, uint32_t value);

  // CPG, the command processor's graphics side: 2 counters, 6-bit selects.
  void selectCpgPerfCounter(uint32_t counter, uint32_t select) {
    // `select` is this call's own copy, so its address is good only until selectRun() returns. The
    // singular select writers rely on selectRun() reading the value during the call and not
    // keeping the pointer.
    selectRun(CounterBlock::kCpg, CounterScope::global(), counter, 1, &select);
  }
  // selects[0] belongs to counter `first`, not to counter 0. With `first` = 1 and `count` = 1 the
  // single element goes to counter 1; `count` = 2 would reach counter 2, which CPG lacks, and
  // gives the NOP.
  void selectCpgPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kCpg, CounterScope::global(), first, count, selects);
  }
  // `dst` is an address for the GPU, as gpuAddress() gives. The count is there only once the GPU
  // has executed the copy, so the CPU must wait for that before it reads the value.
  void copyCpgPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kCpg, CounterScope::global(), counter, 1, dst);
  }
  // The values follow each other in counter order. Both counters, `first` = 0 and `count` = 2,
  // take 16 bytes: counter 0 at `dst` and counter 1 at `dst` + 8.
  void copyCpgPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kCpg, CounterScope::global(), first, count, dst);
  }

  // CPC, its compute side: 2 counters, 6-bit selects.
  void selectCpcPerfCounter(uint32_t counter, uint32_t select) {
    // A block with a single copy has no index to give, so the global scope stands for it and only
    // the counters can be out of range.
    selectRun(CounterBlock::kCpc, CounterScope::global(), counter, 1, &select);
  }
  void selectCpcPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kCpc, CounterScope::global(), first, count, selects);
  }
  void copyCpcPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kCpc, CounterScope::global(), counter, 1, dst);
  }
  // The first value lands at `dst` whatever `first` is: copying counter 1 alone stores it at
  // `dst`, not at `dst` + 8.
  void copyCpcPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kCpc, CounterScope::global(), first, count, dst);
  }

  // CPF, its fetcher: 2 counters, 6-bit selects.
  void selectCpfPerfCounter(uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kCpf, CounterScope::global(), counter, 1, &select);
  }
  // CPG, CPC and CPF each number their counters from 0. Only the CounterBlock argument tells
  // counter 1 of one from counter 1 of another, so it must match the name of the writer.
  void selectCpfPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kCpf, CounterScope::global(), first, count, selects);
  }
  void copyCpfPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kCpf, CounterScope::global(), counter, 1, dst);
  }
  void copyCpfPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kCpf, CounterScope::global(), first, count, dst);
  }

  // WD, the work distributor: 4 counters.
  void selectWdPerfCounter(uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kWd, CounterScope::global(), counter, 1, &select);
  }
  // The run is accepted or refused as a whole. `first` = 2 with `count` = 2 ends at counter 3 and
  // fits; with `count` = 3 it reaches counter 4, and then counters 2 and 3 are not set either.
  void selectWdPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kWd, CounterScope::global(), first, count, selects);
  }
  void copyWdPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kWd, CounterScope::global(), counter, 1, dst);
  }
  void copyWdPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kWd, CounterScope::global(), first, count, dst);
  }

  // GDS, the global data share: 4 counters, 10-bit selects.
  void selectGdsPerfCounter(uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kGds, CounterScope::global(), counter, 1, &select);
  }
  void selectGdsPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kGds, CounterScope::global(), first, count, selects);
  }
  // The stored number does not say what was counted. Whoever reads it must know which select was
  // in force for this counter while it ran.
  void copyGdsPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kGds, CounterScope::global(), counter, 1, dst);
  }
  void copyGdsPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kGds, CounterScope::global(), first, count, dst);
  }

  // TCS, the path around the L2 cache: 4 counters.
  void selectTcsPerfCounter(uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTcs, CounterScope::global(), counter, 1, &select);
  }
  void selectTcsPerfCounters(uint32_t first, uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kTcs, CounterScope::global(), first, count, selects);
  }
  void copyTcsPerfCounter(uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTcs, CounterScope::global(), counter, 1, dst);
  }
  // All 4 counters take 32 bytes. The memory must stay valid until the GPU has executed the copy,
  // not just until this call returns.
  void copyTcsPerfCounters(uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kTcs, CounterScope::global(), first, count, dst);
  }

  // IA, the input assembler: 4 counters in each of getIaInstanceCount() instances.
  void selectIaPerfCounterForInstance(uint32_t instance, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kIa, CounterScope::instance(instance), counter, 1, &select);
  }
  // `instance` must be below getIaInstanceCount(). A value equal to that count is already out of
  // range and gives only the NOP, so a loop over the instances has to stop before it.
  void selectIaPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                       const uint32_t* selects) {
    selectRun(CounterBlock::kIa, CounterScope::instance(instance), first, count, selects);
  }
  // The first argument has no effect: 0 and 5 both select in all instances. It gives this writer
  // the same argument list as selectIaPerfCounterForInstance().
  void selectIaPerfCounterForAllInstances(uint32_t /*unused*/, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kIa, CounterScope::all(), counter, 1, &select);
  }
  void selectIaPerfCountersForAllInstances(uint32_t /*unused*/, uint32_t first, uint32_t count,
                                           const uint32_t* selects) {
    // The array holds one select for each counter, not for each instance. A run of 4 counters
    // reads 4 selects however many instances receive them.
    selectRun(CounterBlock::kIa, CounterScope::all(), first, count, selects);
  }
  void copyIaPerfCounterForInstance(uint32_t instance, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kIa, CounterScope::instance(instance), counter, 1, dst);
  }
  // No writer copies from all instances at once, since each instance has its own count and `dst`
  // has room for one value per counter. Loop over the instances and advance `dst` by 8 * `count`
  // each time, which is 32 bytes for all 4 counters.
  void copyIaPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                     uint64_t dst) {
    copyRun(CounterBlock::kIa, CounterScope::instance(instance), first, count, dst);
  }

  // TCA, the L2 cache's arbiter: 4 counters in each of getTcaInstanceCount() instances.
  void selectTcaPerfCounterForInstance(uint32_t instance, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTca, CounterScope::instance(instance), counter, 1, &select);
  }
  void selectTcaPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                        const uint32_t* selects) {
    selectRun(CounterBlock::kTca, CounterScope::instance(instance), first, count, selects);
  }
  void selectTcaPerfCounterForAllInstances(uint32_t /*unused*/, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTca, CounterScope::all(), counter, 1, &select);
  }
  // The ignored argument must still be passed, and it comes first. In a call with (0, 1, 2,
  // selects) the 0 means nothing, and the run is counters 1 and 2.
  void selectTcaPerfCountersForAllInstances(uint32_t /*unused*/, uint32_t first, uint32_t count,
                                            const uint32_t* selects) {
    selectRun(CounterBlock::kTca, CounterScope::all(), first, count, selects);
  }
  void copyTcaPerfCounterForInstance(uint32_t instance, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTca, CounterScope::instance(instance), counter, 1, dst);
  }
  void copyTcaPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                      uint64_t dst) {
    copyRun(CounterBlock::kTca, CounterScope::instance(instance), first, count, dst);
  }

  // TCC, the L2 cache: 4 counters in each of getTccInstanceCount() instances.
  void selectTccPerfCounterForInstance(uint32_t instance, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTcc, CounterScope::instance(instance), counter, 1, &select);
  }
  void selectTccPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                        const uint32_t* selects) {
    selectRun(CounterBlock::kTcc, CounterScope::instance(instance), first, count, selects);
  }
  void selectTccPerfCounterForAllInstances(uint32_t /*unused*/, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTcc, CounterScope::all(), counter, 1, &select);
  }
  void selectTccPerfCountersForAllInstances(uint32_t /*unused*/, uint32_t first, uint32_t count,
                                            const uint32_t* selects) {
    selectRun(CounterBlock::kTcc, CounterScope::all(), first, count, selects);
  }
  // This is the count of one instance only. A total for the whole L2 cache has to be added up from
  // getTccInstanceCount() such values after the GPU has stored them.
  void copyTccPerfCounterForInstance(uint32_t instance, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTcc, CounterScope::instance(instance), counter, 1, dst);
  }
  void copyTccPerfCountersForInstance(uint32_t instance, uint32_t first, uint32_t count,
                                      uint64_t dst) {
    copyRun(CounterBlock::kTcc, CounterScope::instance(instance), first, count, dst);
  }

  // VGT, the vertex grouper and tessellator: 4 counters.
  void selectVgtPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kVgt, CounterScope::engine(se), counter, 1, &select);
  }
  void selectVgtPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                  const uint32_t* selects) {
    selectRun(CounterBlock::kVgt, CounterScope::engine(se), first, count, selects);
  }
  // This is the form to use with kAllShaderEngines. In exchange a wrong `se` goes unnoticed: on a
  // chip with 2 engines, `se` = 2 gives the NOP in selectVgtPerfCounterForSe(), but here it does
  // not.
  void selectVgtPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kVgt, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectVgtPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                       const uint32_t* selects) {
    selectRun(CounterBlock::kVgt, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyVgtPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kVgt, CounterScope::engine(se), counter, 1, dst);
  }
  // Selecting for all engines does not merge their counts, so the copy is made once for each
  // engine. With 2 engines and all 4 counters, two calls with `dst` and `dst` + 32 fill 64 bytes.
  void copyVgtPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kVgt, CounterScope::engine(se), first, count, dst);
  }

  // PA_SU, primitive setup: 4 counters, 10-bit selects.
  void selectPaSuPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kPaSu, CounterScope::engine(se), counter, 1, &select);
  }
  void selectPaSuPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                   const uint32_t* selects) {
    selectRun(CounterBlock::kPaSu, CounterScope::engine(se), first, count, selects);
  }
  void selectPaSuPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kPaSu, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectPaSuPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                        const uint32_t* selects) {
    // Every engine reached gets the same selects. For different events in different engines, call
    // selectPaSuPerfCountersForSe() once for each.
    selectRun(CounterBlock::kPaSu, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyPaSuPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kPaSu, CounterScope::engine(se), counter, 1, dst);
  }
  void copyPaSuPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kPaSu, CounterScope::engine(se), first, count, dst);
  }

  // PA_SC, the scan converter: 8 counters, 10-bit selects, 2 instances in an engine.
  void selectPaScPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kPaSc, CounterScope::engine(se), counter, 1, &select);
  }
  // This names an engine but no instance, so the run is meant for both of its scan converters.
  // When the two are to count different events, use selectPaScPerfCountersForSeInstance().
  void selectPaScPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                   const uint32_t* selects) {
    selectRun(CounterBlock::kPaSc, CounterScope::engine(se), first, count, selects);
  }
  void selectPaScPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                          uint32_t select) {
    selectRun(CounterBlock::kPaSc, CounterScope::unit(se, instance), counter, 1, &select);
  }
  void selectPaScPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                           uint32_t count, const uint32_t* selects) {
    // unit() names one copy, so both indices have to be in range: `se` below
    // getShaderEngineCount() and `instance` 0 or 1. kAllShaderEngines belongs only in the
    // ForSeOrAll writers.
    selectRun(CounterBlock::kPaSc, CounterScope::unit(se, instance), first, count, selects);
  }
  void selectPaScPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kPaSc, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectPaScPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                        const uint32_t* selects) {
    selectRun(CounterBlock::kPaSc, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyPaScPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kPaSc, CounterScope::engine(se), counter, 1, dst);
  }
  // Nothing in this call says which of the engine's 2 scan converters the values come from. Where
  // that matters, use copyPaScPerfCountersForSeInstance().
  void copyPaScPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kPaSc, CounterScope::engine(se), first, count, dst);
  }
  void copyPaScPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                        uint64_t dst) {
    copyRun(CounterBlock::kPaSc, CounterScope::unit(se, instance), counter, 1, dst);
  }
  // A full set for one engine takes 2 calls of 8 counters, 64 bytes each: for example instance 0
  // at `dst` and instance 1 at `dst` + 64.
  void copyPaScPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                         uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kPaSc, CounterScope::unit(se, instance), first, count, dst);
  }

  // SX, shader export: 4 counters, 10-bit selects.
  void selectSxPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSx, CounterScope::engine(se), counter, 1, &select);
  }
  void selectSxPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                 const uint32_t* selects) {
    selectRun(CounterBlock::kSx, CounterScope::engine(se), first, count, selects);
  }
  void selectSxPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSx, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectSxPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    selectRun(CounterBlock::kSx, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copySxPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kSx, CounterScope::engine(se), counter, 1, dst);
  }
  void copySxPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kSx, CounterScope::engine(se), first, count, dst);
  }

  // SPI, the shader processor's input: 6 counters, 10-bit selects.
  void selectSpiPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSpi, CounterScope::engine(se), counter, 1, &select);
  }
  // SPI has 6 counters where SX has 4, so a run that is valid here may not be there: `first` = 4
  // with `count` = 2 covers counters 4 and 5 of SPI, but gives the NOP for SX.
  void selectSpiPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                  const uint32_t* selects) {
    selectRun(CounterBlock::kSpi, CounterScope::engine(se), first, count, selects);
  }
  void selectSpiPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSpi, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectSpiPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                       const uint32_t* selects) {
    selectRun(CounterBlock::kSpi, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copySpiPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kSpi, CounterScope::engine(se), counter, 1, dst);
  }
  void copySpiPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kSpi, CounterScope::engine(se), first, count, dst);
  }

  // SQ, the shader sequencer: 16 counters.
  void selectSqPerfCounterForSe(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSq, CounterScope::engine(se), counter, 1, &select);
  }
  // This selects for the engine as a whole. To count in some of its compute units only, use the
  // ForSeCus writers below.
  void selectSqPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count,
                                 const uint32_t* selects) {
    selectRun(CounterBlock::kSq, CounterScope::engine(se), first, count, selects);
  }
  void selectSqPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kSq, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectSqPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    selectRun(CounterBlock::kSq, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copySqPerfCounterForSe(uint32_t se, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kSq, CounterScope::engine(se), counter, 1, dst);
  }
  // Counts of SQ are copied for an engine, also when they were selected with the ForSeCus writers;
  // there is no copy for one compute unit. To tell the units apart, give each its own counter and
  // a mask of one bit: 9 of the 16 counters then follow one event in all 9 units.
  void copySqPerfCountersForSe(uint32_t se, uint32_t first, uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kSq, CounterScope::engine(se), first, count, dst);
  }
  // These count only in the compute units of a 9-bit mask. A null array gives the NOP.
  void selectSqPerfCounterForSeCus(uint32_t se, uint32_t counter, uint32_t select, uint32_t cuMask);
  // The two arrays run side by side: selects[i] and cuMasks[i] belong to counter `first` + i, so
  // both need `count` elements. The masks are 16 bits wide here and 32 in the singular form, but
  // only the low 9 bits stand for units; 0x1FF has all nine set.
  void selectSqPerfCountersForSeCus(uint32_t se, uint32_t first, uint32_t count,
                                    const uint32_t* selects, const uint16_t* cuMasks);

  // CB, the colour block: 4 counters, 4 instances in an engine.
  void selectCbPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                        uint32_t select) {
    selectRun(CounterBlock::kCb, CounterScope::unit(se, instance), counter, 1, &select);
  }
  void selectCbPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                         uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kCb, CounterScope::unit(se, instance), first, count, selects);
  }
  void selectCbPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kCb, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectCbPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    // No instance is named, so even with a single `se` the run is meant for all 4 colour blocks of
    // that engine.
    selectRun(CounterBlock::kCb, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyCbPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                      uint64_t dst) {
    copyRun(CounterBlock::kCb, CounterScope::unit(se, instance), counter, 1, dst);
  }
  // Each instance needs its own call. All 4 counters of all 4 instances come to 4 x 4 x 8 = 128
  // bytes for an engine, for example with instance i at `dst` + 32 * i.
  void copyCbPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                       uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kCb, CounterScope::unit(se, instance), first, count, dst);
  }

  // DB, the depth block: 4 counters, 4 instances in an engine.
  void selectDbPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                        uint32_t select) {
    // Only the named depth block changes. The other three in the engine keep the selects they had,
    // including those of an earlier selectDbPerfCounterForSeOrAll().
    selectRun(CounterBlock::kDb, CounterScope::unit(se, instance), counter, 1, &select);
  }
  void selectDbPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                         uint32_t count, const uint32_t* selects) {
    selectRun(CounterBlock::kDb, CounterScope::unit(se, instance), first, count, selects);
  }
  void selectDbPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kDb, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectDbPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    selectRun(CounterBlock::kDb, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyDbPerfCounterForSeInstance(uint32_t se, uint32_t instance, uint32_t counter,
                                      uint64_t dst) {
    copyRun(CounterBlock::kDb, CounterScope::unit(se, instance), counter, 1, dst);
  }
  void copyDbPerfCountersForSeInstance(uint32_t se, uint32_t instance, uint32_t first,
                                       uint32_t count, uint64_t dst) {
    copyRun(CounterBlock::kDb, CounterScope::unit(se, instance), first, count, dst);
  }

  // TA, texture addressing: 2 counters in each compute unit.
  void selectTaPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint32_t select) {
    // unit() takes a compute unit here and an instance for CB and DB. The scope does not carry the
    // block, so the limit has to come from the CounterBlock beside it: index 5 is in range for TA,
    // whose units go up to 8, but not for CB with its 4 instances.
    selectRun(CounterBlock::kTa, CounterScope::unit(se, cu), counter, 1, &select);
  }
  void selectTaPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                   const uint32_t* selects) {
    selectRun(CounterBlock::kTa, CounterScope::unit(se, cu), first, count, selects);
  }
  void selectTaPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTa, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectTaPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    selectRun(CounterBlock::kTa, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyTaPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTa, CounterScope::unit(se, cu), counter, 1, dst);
  }
  // One call covers one compute unit. Both counters of all 9 units take 9 calls and 9 x 2 x 8 =
  // 144 bytes for an engine.
  void copyTaPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                 uint64_t dst) {
    copyRun(CounterBlock::kTa, CounterScope::unit(se, cu), first, count, dst);
  }

  // TD, texture data: 2 counters in each compute unit.
  void selectTdPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTd, CounterScope::unit(se, cu), counter, 1, &select);
  }
  // The four numbers have the same type, so the compiler does not notice a swap. (0, 1, 0, 2,
  // selects) means both counters of unit 1 in engine 0; with `cu` and `first` exchanged the run
  // would start at counter 1, reach counter 2 and give the NOP.
  void selectTdPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                   const uint32_t* selects) {
    selectRun(CounterBlock::kTd, CounterScope::unit(se, cu), first, count, selects);
  }
  void selectTdPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTd, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  void selectTdPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                      const uint32_t* selects) {
    selectRun(CounterBlock::kTd, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyTdPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTd, CounterScope::unit(se, cu), counter, 1, dst);
  }
  void copyTdPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                 uint64_t dst) {
    copyRun(CounterBlock::kTd, CounterScope::unit(se, cu), first, count, dst);
  }

  // TCP, the L1 texture cache: 4 counters in each compute unit.
  void selectTcpPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTcp, CounterScope::unit(se, cu), counter, 1, &select);
  }
  void selectTcpPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                    const uint32_t* selects) {
    selectRun(CounterBlock::kTcp, CounterScope::unit(se, cu), first, count, selects);
  }
  void selectTcpPerfCounterForSeOrAll(uint32_t se, uint32_t counter, uint32_t select) {
    selectRun(CounterBlock::kTcp, CounterScope::engineOrAll(se), counter, 1, &select);
  }
  // A select goes to the same counter in each compute unit reached, so 4 selects are enough for
  // all 4 counters, although every unit then keeps counts of its own.
  void selectTcpPerfCountersForSeOrAll(uint32_t se, uint32_t first, uint32_t count,
                                       const uint32_t* selects) {
    selectRun(CounterBlock::kTcp, CounterScope::engineOrAll(se), first, count, selects);
  }
  void copyTcpPerfCounterForSeCu(uint32_t se, uint32_t cu, uint32_t counter, uint64_t dst) {
    copyRun(CounterBlock::kTcp, CounterScope::unit(se, cu), counter, 1, dst);
  }
  // With all 4 counters a unit fills 32 bytes, so the 9 units of an engine need 288. Placed in
  // order, unit 8 starts at `dst` + 256.
  void copyTcpPerfCountersForSeCu(uint32_t se, uint32_t cu, uint32_t first, uint32_t count,
                                  uint64_t dst) {
    copyRun(CounterBlock::kTcp, CounterScope::unit(se, cu), first, count, dst);
  }

 private:
  // The inline select writers end here. `first` and `count` come unchecked from the caller, and
  // their 32-bit sum can wrap: 0xFFFFFFFF + 2 gives 1. A range check must not rely on that sum
  // alone. The length has to be worked out for a refused run too, because the NOP takes the place
  // of the packets dword for dword.
  void selectRun(CounterBlock block, CounterScope scope, uint32_t first, uint32_t count,
                 const uint32_t* selects);
  // The scope has to lead to one count for each counter, as each gets only 8 bytes at `dst`. That
  // is why no writer above passes all() or engineOrAll() here.
  void copyRun(CounterBlock block, CounterScope scope, uint32_t first, uint32_t count,
               uint64_t dst);
  // This is for a register that a block has once, so it takes a register and a value in place of a
  // run of counters. The scope still matters: GRBM_GFX_INDEX must be narrowed before the write and
  // set back to kBroadcast after it, or later register writes would reach only the copies chosen
  // here.
  void writeControl(CounterBlock block, CounterScope scope, uint32_t reg, uint32_t value);

  // Whether the caller is to emit its `dwords`. If not, the NOP is written, room permitting.
  bool reserveOrSkip(bool inRange, uint64_t dwords);

  // Puts what `emitPayload` emits between two markers, with GRBM_GFX_INDEX set for the scope.
  template <class EmitPayload>
  void writeGroup(packets::Marker opening, packets::Marker closing, CounterBlock block,
                  CounterScope scope, bool validPayload, uint64_t payloadDwords,
                  EmitPayload emitPayload);
};

}  // namespace qev::gpu
