// What a performance-counter writer addresses: a block, and some of its copies on the chip. The
// writers of perf_counter_writers.h make these values from their names and arguments.

#pragma once

#include <cstdint>

namespace qev::gpu {

// For the `se` of a ForSeOrAll writer.
inline constexpr uint32_t kAllShaderEngines = 0xFFFFFFFF;

enum class CounterBlock {
  kCpg,
  kCpc,
  kCpf,
  kWd,
  kGds,
  kTcs,
  kIa,
  kTca,
  kTcc,
  kVgt,
  kPaSu,
  kPaSc,
  kSx,
  kSpi,
  kSq,
  kCb,
  kDb,
  kTa,
  kTd,
  kTcp,
};

struct CounterScope {
  enum class Kind {
    kGlobal,           // The block exists once, so GRBM_GFX_INDEX is left alone.
    kAll,              // Every copy.
    kInstance,         // One of the chip's instances.
    kEngine,           // Every instance in one shader engine.
    kUncheckedEngine,  // The same, trusting the caller that the engine exists.
    kUnit,             // One instance, or compute unit, of one shader engine.
  };

  static constexpr CounterScope global() { return {Kind::kGlobal}; }
  static constexpr CounterScope all() { return {Kind::kAll}; }
  static constexpr CounterScope instance(uint32_t index) { return {Kind::kInstance, 0, index}; }
  static constexpr CounterScope engine(uint32_t se) { return {Kind::kEngine, se}; }
  static constexpr CounterScope engineOrAll(uint32_t se) {
    return se == kAllShaderEngines ? all() : CounterScope{Kind::kUncheckedEngine, se};
  }
  static constexpr CounterScope unit(uint32_t se, uint32_t index) {
    return {Kind::kUnit, se, index};
  }

  Kind kind;
  uint32_t se = 0;
  uint32_t index = 0;  // As the caller numbers the instances.
};

}  // namespace qev::gpu
