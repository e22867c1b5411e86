/*
 * Describes the performance-counter blocks and turns a scope, meaning an engine, an instance or
 * both, into a value of GRBM_GFX_INDEX. A constant table gives each block its count registers,
 * select registers and mask, and is indexed directly by the block's enumerator. Callers can use
 * scopeExists() to test a scope against the chip's unit counts before gfxIndexOf() encodes it,
 * since the encoding itself does no range check.
 */
#include "counter_blocks.h"

#include "qev/gpu/configuration.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/grbm_gfx_index.h"

namespace qev::gpu {
namespace {

using enum CounterBlock;
using enum CountOrder;
using Kind = CounterScope::Kind;

// The masks for the table's selectMask column. Select lists shorter than 16 entries are filled up
// with zeros, so a row's counter count tells how many are real.
constexpr uint32_t k6Bits = 0x3F;
constexpr uint32_t k10Bits = 0x3FF;
constexpr uint32_t k32Bits = 0xFFFFFFFF;

// clang-format off
constexpr CounterRegisters kBlocks[] = {
    {kCpg,  2,  0xD002, kDescending,    k6Bits,  {0xD802, 0xD800}},
    {kCpc,  2,  0xD006, kDescending,    k6Bits,  {0xD809, 0xD803}},
    {kCpf,  2,  0xD00A, kDescending,    k6Bits,  {0xD807, 0xD805}},
    {kWd,   4,  0xD080, kAscending,     k32Bits, {0xD880, 0xD881, 0xD882, 0xD883}},
    {kGds,  4,  0xD280, kAscending,     k10Bits, {0xDA80, 0xDA81, 0xDA82, 0xDA83}},
    {kTcs,  4,  0xD3A0, kAscending,     k32Bits, {0xDBA0, 0xDBA2, 0xDBA3, 0xDBA4}},
    {kIa,   4,  0xD088, kAscending,     k32Bits, {0xD884, 0xD885, 0xD886, 0xD887}},
    {kTca,  4,  0xD390, kAscending,     k32Bits, {0xDB90, 0xDB92, 0xDB94, 0xDB95}},
    {kTcc,  4,  0xD380, kAscending,     k32Bits, {0xDB80, 0xDB82, 0xDB84, 0xDB85}},
    {kVgt,  4,  0xD090, kAscending,     k32Bits, {0xD88C, 0xD88D, 0xD88E, 0xD88F}},
    {kPaSu, 4,  0xD100, kAscending,     k10Bits, {0xD900, 0xD902, 0xD904, 0xD905}},
    {kPaSc, 8,  0xD140, kAscending,     k10Bits, {0xD940, 0xD942, 0xD943, 0xD944,
                                                  0xD945, 0xD946, 0xD947, 0xD948}},
    {kSx,   4,  0xD240, kAscending,     k10Bits, {0xDA40, 0xDA41, 0xDA42, 0xDA43}},
    {kSpi,  6,  0xD181, kHighWordFirst, k10Bits, {0xD980, 0xD981, 0xD982, 0xD983, 0xD988, 0xD989}},
    {kSq,   16, 0xD1C0, kAscending,     k32Bits, {0xD9C0, 0xD9C1, 0xD9C2, 0xD9C3,
                                                  0xD9C4, 0xD9C5, 0xD9C6, 0xD9C7,
                                                  0xD9C8, 0xD9C9, 0xD9CA, 0xD9CB,
                                                  0xD9CC, 0xD9CD, 0xD9CE, 0xD9CF}},
    {kCb,   4,  0xD406, kAscending,     k32Bits, {0xDC01, 0xDC03, 0xDC04, 0xDC05}},
    {kDb,   4,  0xD440, kAscending,     k32Bits, {0xDC40, 0xDC42, 0xDC44, 0xDC46}},
    {kTa,   2,  0xD2C0, kAscending,     k32Bits, {0xDAC0, 0xDAC2}},
    {kTd,   2,  0xD300, kAscending,     k32Bits, {0xDB00, 0xDB02}},
    {kTcp,  4,  0xD340, kAscending,     k32Bits, {0xDB40, 0xDB42, 0xDB44, 0xDB45}},
};
// clang-format on

constexpr bool rowsFollowTheEnumeration() {
  // registersOf() uses the enumerator as an index, so a row out of place would silently give
  // another block's registers. The final comparison also catches rows missing at the end, taking
  // kTcp as the last enumerator.
  int next = 0;
  for (const CounterRegisters& row : kBlocks) {
    if (row.block != static_cast<CounterBlock>(next++)) {
      return false;
    }
  }
  return next == static_cast<int>(kTcp) + 1;
}
static_assert(rowsFollowTheEnumeration());

bool isInEachComputeUnit(CounterBlock block) {
  return block == kTa || block == kTd || block == kTcp;
}

// On the chip or, for the blocks of a shader engine, in each engine.
uint32_t instanceCount(CounterBlock block) {
  constexpr uint32_t kScanConverters = 2;
  constexpr uint32_t kRenderBackends = 4;
  // The kIa and kTcc counts depend on the GPU mode: 1 or 2 and 8 or 16. The blocks found in each
  // compute unit have 9 copies per engine, and those not listed have one.
  switch (block) {
    case kIa:
      return getIaInstanceCount();
    case kTca:
      return getTcaInstanceCount();
    case kTcc:
      return getTccInstanceCount();
    case kPaSc:
      return kScanConverters;
    case kCb:
    case kDb:
      return kRenderBackends;
    default:
      return isInEachComputeUnit(block) ? kComputeUnitsPerEngine : 1;
  }
}

// Translates the scope's index into the hardware's own numbering. The driver maps kTca and the
// compute units, the latter per engine; other blocks use the index as it is.
uint32_t hardwareInstance(CounterBlock block, CounterScope scope) {
  if (block == kTca) {
    return driverMapTcaInstance(scope.index);
  }
  return isInEachComputeUnit(block) ? driverMapComputeUnit(scope.se, scope.index) : scope.index;
}

// kUncheckedEngine is left out on purpose of the check only: scopeExists() accepts it with any
// engine number, and gfxIndexOf() still encodes that number.
bool namesCheckedEngine(Kind kind) { return kind == Kind::kEngine || kind == Kind::kUnit; }
bool namesInstance(Kind kind) { return kind == Kind::kInstance || kind == Kind::kUnit; }

}  // namespace

const CounterRegisters& registersOf(CounterBlock block) { return kBlocks[static_cast<int>(block)]; }

bool scopeExists(CounterBlock block, CounterScope scope) {
  if (namesCheckedEngine(scope.kind) && scope.se >= getShaderEngineCount()) {
    return false;
  }
  // Reached only with an acceptable engine. A scope that names no instance needs no further test.
  return !namesInstance(scope.kind) || scope.index < instanceCount(block);
}

uint32_t gfxIndexOf(CounterBlock block, CounterScope scope) {
  // Fields that the scope does not name keep the values of a newly constructed index.
  GrbmGfxIndex index;
  if (namesCheckedEngine(scope.kind) || scope.kind == Kind::kUncheckedEngine) {
    index.setSeIndex(static_cast<uint8_t>(scope.se));
  }
  if (namesInstance(scope.kind)) {
    index.setInstanceIndex(static_cast<uint8_t>(hardwareInstance(block, scope)));
  }
  return index.value;
}

}  // namespace qev::gpu
