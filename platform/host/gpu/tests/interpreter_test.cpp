/*
 * Runs shader machine code on a single wave and compares registers, memory and faults with worked
 * results. The base fixture copies a program into GPU-visible memory, points the wave at it and
 * activates lanes. Registers carry over from run to run, so tests seed their inputs before a run
 * and read the results after it. The derived fixture adds buffer descriptors and data for the
 * memory program.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <numeric>
#include <vector>

#include "qev/host/gpu.h"
#include "qev/host/gpu_wave.h"
#include "qev/host/kernel.h"

namespace qev::host {
namespace {

using testing::ElementsAre;
using Words = std::vector<uint32_t>;

const Words kArithmetic = {
#include "arithmetic.inc"
};
const Words kMemoryAccess = {
#include "memory_access.inc"
};

uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }
uint64_t addressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

class Interpreter : public testing::Test {
 protected:
  bool run(const Words& program, uint32_t lanes) {
    std::ranges::copy(program, code.as<uint32_t>().begin());
    wave->programCounter = addressOf(code.data());
    wave->activateLanes(lanes);
    return runWave(*wave);
  }

  // A lane for each {a, b, c}.
  void compute(const std::vector<std::array<float, 3>>& inputs) {
    for (size_t lane = 0; lane < inputs.size(); ++lane) {
      for (size_t i = 0; i < 3; ++i) {
        wave->vectors[i][lane] = bits(inputs[lane][i]);
      }
    }
    ASSERT_TRUE(run(kArithmetic, inputs.size()));
  }

  Words lanesOf(uint32_t vector, size_t count) const {
    return {wave->vectors[vector].begin(), wave->vectors[vector].begin() + count};
  }

  Words registersOf(uint32_t lane, uint32_t first, uint32_t count) const {
    Words values;
    for (uint32_t vector = first; vector < first + count; ++vector) {
      values.push_back(wave->vectors[vector][lane]);
    }
    return values;
  }

  GpuMemory code{256};
  std::unique_ptr<Wave> wave = std::make_unique<Wave>();
};

TEST_F(Interpreter, ComputesInTheActiveLanesOnly) {
  // Lane 2 has an input but stays inactive, so a result computed there would show as something
  // other than zero.
  wave->vectors[0][2] = bits(1);
  compute({{2, -8, 3}, {0.25f, 0.5f, -1}});
  EXPECT_THAT(registersOf(0, 10, 11),
              ElementsAre(bits(-6), bits(10), bits(-10), bits(-80), bits(-13), bits(-20), bits(2),
                          bits(0.5f), bits(3), bits(8), bits(0)));
  EXPECT_THAT(registersOf(1, 10, 11),
              ElementsAre(bits(0.75f), bits(-0.25f), bits(0.25f), bits(5), bits(-0.875f),
                          bits(-4.125f), bits(0.25f), bits(4), bits(-1), bits(0.5f), bits(0.75f)));
  EXPECT_EQ(registersOf(2, 10, 16), Words(16, 0));
}

TEST_F(Interpreter, RoundsTheProductBeforeAdding) {
  // The exact square is 1 + 2^-11 + 2^-24. The last term is half a unit in the last place, so
  // rounding the product drops it and adding -1 leaves 2^-11. A fused operation would keep it.
  const float almostOne = 1 + 0x1p-12f;
  compute({{almostOne, almostOne, -1}});
  EXPECT_EQ(wave->vectors[14][0], bits(0x1p-11f));
  EXPECT_EQ(wave->vectors[25][0], bits(0x1p-11f));
}

TEST_F(Interpreter, ComparesSelectsAndClamps) {
  compute({{1, 5, 2}, {2, 5, 2}, {3, 5, 2}, {NAN, 5, 2}});
  // Bit n of a mask belongs to lane n. Lane 3 holds the NaN and passes none of these comparisons.
  EXPECT_THAT((std::array{wave->scalarPair(20), wave->scalarPair(22), wave->scalarPair(24),
                          wave->scalarPair(Wave::kVcc), wave->scalarPair(26)}),
              ElementsAre(0b0001, 0b0011, 0b0100, 0b0110, 0b0101));
  EXPECT_THAT(lanesOf(23, 3), ElementsAre(bits(1), bits(5), bits(5)));
  EXPECT_THAT(lanesOf(24, 2), ElementsAre(bits(-5), 64));
  // This is the median of the three inputs: 3, 5 and 2 give 3. With a NaN, the smaller of the
  // other two remains.
  EXPECT_THAT(lanesOf(16, 4), ElementsAre(bits(2), bits(2), bits(3), bits(2)));
  EXPECT_THAT(lanesOf(20, 4), ElementsAre(bits(1), bits(1), bits(1), bits(0)));
}

TEST_F(Interpreter, PacksHalvesTowardZero) {
  compute({{1, -2, 0},
           {0x1.007FFEp0f, -0x1.007FFEp0f, 0},
           {1e6f, -INFINITY, 0},
           {0x1.FFFFp-15f, 0x1.FFp-25f, 0},
           {0x1p-14f, NAN, 0}});
  // The first input fills the low half. 0x1.007FFE is cut to 0x3C01 although 0x3C02 is nearer, and
  // 1e6 stops at 0x7BFF, the largest finite half, while an infinity stays one.
  EXPECT_THAT(lanesOf(21, 5),
              ElementsAre(0xC0003C00, 0xBC013C01, 0xFC007BFF, 0x000003FF, 0x7E000400));
}

TEST_F(Interpreter, AddsIntegersWithCarryInAllLanes) {
  std::iota(wave->vectors[3].begin(), wave->vectors[3].end(), 0);
  ASSERT_TRUE(run(kArithmetic, 64));
  // Lane n gets n - 2, modulo 2^32. Only lanes 0 and 1 produce no carry, so the mask lacks just
  // its lowest two bits.
  EXPECT_THAT(lanesOf(22, 3), ElementsAre(0xFFFFFFFE, 0xFFFFFFFF, 0));
  EXPECT_EQ(wave->vectors[22][63], 61);
  EXPECT_EQ(wave->scalarPair(28), ~uint64_t{3});
}

class BufferAccess : public Interpreter {
 protected:
  // Word 3 of a descriptor: the data format, the number format and the selectors.
  static constexpr uint32_t kTwoFloatsAsYX01 = 11 << 15 | 7 << 12 | 01045;
  // The selectors are octal digits, with the first component in the lowest. 4 and up pick a stored
  // component, while 0 and 1 are constants, so 00014 gives the stored integer and then 1.
  static constexpr uint32_t kOneIntegerAsX1 = 4 << 15 | 4 << 12 | 00014;
  static constexpr uint32_t kThreeIntegers = 13 << 15 | 4 << 12 | 00654;

  BufferAccess() {
    // Each dword holds its own index, so a loaded value tells where it came from.
    std::iota(&data[100], &data[200], 100);
    describe(&data[0], 100, 8, 2, kTwoFloatsAsYX01);
    describe(&data[4], 120, 16, 3, kOneIntegerAsX1);
    describe(&wave->scalars[4], 300, 16, 18, kThreeIntegers);
    wave->setScalarPair(0, addressOf(code.data()) + 64);
    wave->setScalarPair(2, addressOf(data.data()));
    wave->vectors[0] = {1, 0, 2};
    wave->vectors[1].fill(4);
    // A load beyond its buffer must replace this with zero, not leave it.
    wave->vectors[4].fill(77);
  }

  // The stride is in bytes and shares a word with the upper address bits, which must therefore fit
  // in 16 bits.
  void describe(uint32_t* words, size_t first, uint32_t stride, uint32_t records, uint32_t format) {
    const uint64_t address = addressOf(&data[first]);
    std::ranges::copy(Words{static_cast<uint32_t>(address),
                            static_cast<uint32_t>(address >> 32) | stride << 16, records, format},
                      words);
  }

  GpuMemory memory{4096};
  std::span<uint32_t> data = memory.as<uint32_t>();
};

TEST_F(BufferAccess, FollowsTheDescriptors) {
  ASSERT_TRUE(run(kMemoryAccess, 3));
  // Lane 0 has index 1. At 8 bytes a record that is dwords 102 and 103, swapped by the selectors.
  // In the second buffer it is 120 + 4, plus 1 for the offset of 4 bytes.
  EXPECT_THAT(registersOf(0, 4, 6), ElementsAre(103, 102, 0, bits(1), 125, 1));
  EXPECT_THAT(registersOf(2, 4, 6), ElementsAre(0, 0, 0, 0, 129, 1)) << "beyond the first buffer";
  // The second buffer's three records of 16 bytes end with dword 131, and the rest of the load is
  // zero.
  EXPECT_THAT(Words(&wave->scalars[16], &wave->scalars[32]),
              ElementsAre(122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 0, 0, 0, 0, 0, 0));
  EXPECT_THAT(Words(&data[300], &data[308]), ElementsAre(101, 100, 0, 0, 103, 102, 0, 0));
  // The output's 18 records of four dwords span offsets 0 to 71, so this is the last dword inside,
  // and the next check, at 75, lies outside.
  EXPECT_EQ(data[300 + 64 + 4 + 3], 1);
  EXPECT_EQ(data[300 + 64 + 8 + 3], 0) << "beyond the output";
}

TEST_F(BufferAccess, FaultsOnMemoryThatIsNotVisibleAndOnOtherFormats) {
  const Wave start = *wave;
  // Keeps the stride of 8 in the upper half and changes only the address.
  data[1] = 0x80FFF;
  EXPECT_FALSE(run(kMemoryAccess, 3));
  EXPECT_EQ(takeGpuFaults().at(0).kind, GpuFault::Kind::kBadAccess);

  *wave = start;
  // The descriptor lies in memory, which restoring the wave does not cover, so this also replaces
  // the address changed above.
  describe(&data[0], 100, 4, 2, /*8_8_8_8*/ 10 << 15);
  EXPECT_FALSE(run(kMemoryAccess, 3));
  EXPECT_EQ(takeGpuFaults().at(0).kind, GpuFault::Kind::kBadInstruction);
}

TEST_F(Interpreter, FaultsOnWhatItCannotRun) {
  using enum GpuFault::Kind;
  const struct {
    const char* what;
    Words program;
    GpuFault::Kind kind;
  } kCases[] = {
      {"s_movk_i32", {0xB0000001}, kBadInstruction},
      {"v_sqrt_f32", {0x7E006700}, kBadInstruction},
      {"ds_read_b32", {0xD8D80000, 0}, kBadInstruction},
      {"a load past the last scalar register", {0xC0BF0100}, kBadInstruction},
      {"a jump to itself", {0xBE802000}, kBadInstruction},
      {"a jump to nowhere", {0xBE802002}, kBadAccess},
  };
  for (const auto& row : kCases) {
    // A jump through this pair leads back to its own word, and has to end in a fault rather than
    // an endless loop.
    wave->setScalarPair(0, addressOf(code.data()));
    EXPECT_FALSE(run(row.program, 1)) << row.what;
    EXPECT_EQ(takeGpuFaults().at(0).kind, row.kind) << row.what;
  }
}

}  // namespace
}  // namespace qev::host
