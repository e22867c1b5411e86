/*
 * Carries out the vector arithmetic, comparisons and moves. Four members decode their encodings
 * into one common form with a common operation number, and one dispatcher picks the calculation.
 * The templates then read whole source registers, compute every lane and write at the end, so a
 * destination may also be a source. Inactive lanes are computed too, but their results are dropped
 * when a register or a mask is written.
 */
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <functional>
#include <utility>

#include "gpu/shader/interpreter.h"

namespace qev::host::software_gpu {
namespace {

// The long encoding numbers all operations. The short ones count from these.
constexpr uint32_t kFirstVop2 = 0x100;
constexpr uint32_t kFirstVop1 = 0x180;

// A short encoding adds its base to its own field: 0x03 in the two-source form becomes 0x103, the
// number that the long form holds directly. The numbers 0x141 and 0x157 lie beyond the reach of
// the short two-source form, whose 6 bits end at 0x13F.
enum class Op : uint32_t {
  kCompareLess = 0x01,
  kCompareLessOrEqual = 0x03,
  kCompareGreater = 0x04,
  kCompareGreaterOrEqual = 0x06,
  kConditionalMask = kFirstVop2 + 0x00,
  kAdd = kFirstVop2 + 0x03,
  kSubtract = kFirstVop2 + 0x04,
  kSubtractReversed = kFirstVop2 + 0x05,
  kMultiply = kFirstVop2 + 0x08,
  kMultiplyAccumulate = kFirstVop2 + 0x1F,
  kAddInteger = kFirstVop2 + 0x25,
  kPackHalves = kFirstVop2 + 0x2F,
  kMultiplyAdd = 0x141,
  kMedian = 0x157,
  kMove = kFirstVop1 + 0x01,
  kExp2 = kFirstVop1 + 0x25,
  kLog2 = kFirstVop1 + 0x27,
  kReciprocal = kFirstVop1 + 0x2A,
};

// The fields of the short encodings.
constexpr Bits kSource0{0, 9};
constexpr Bits kVectorSource1{9, 8};
constexpr Bits kDestination{17, 8};

constexpr uint32_t kFirstVectorOperand = 256;
constexpr uint32_t kSignBit = 0x80000000;

// NaN becomes 0.
float saturate(float value) { return value > 0.0f ? std::min(value, 1.0f) : 0.0f; }

// With a NaN among them the hardware gives the smallest of the others.
float median(float a, float b, float c) {
  if (std::isnan(a) || std::isnan(b) || std::isnan(c)) {
    // `fmin` returns the other operand when one is NaN, so the result is NaN only if all three
    // are.
    return std::fmin(std::fmin(a, b), c);
  }
  // For 3, 1 and 2 the inner minimum is 1, the maximum 3 is cut to 2 by the third value, and the
  // larger of 1 and 2 is the median.
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Converts to a 16-bit float by cutting off the surplus bits, so a finite value never rounds away
// from zero. For 1.0, 0x3F800000 less the bias difference 0x38000000 is 0x07800000, and shifting
// by 13 gives 0x3C00.
uint32_t toHalfTowardZero(uint32_t bits) {
  constexpr uint32_t kHalfInfinity = 0x7C00;
  constexpr uint32_t kHalfNan = 0x7E00;
  constexpr uint32_t kLargestHalf = 0x7BFF;
  constexpr uint32_t kBiasDifference = (127 - 15) << 23;
  constexpr uint32_t kDroppedBits = 13;
  const uint32_t sign = (bits & kSignBit) >> 16;
  const float magnitude = std::abs(asFloat(bits));
  if (!std::isfinite(magnitude)) {
    return sign | (std::isnan(magnitude) ? kHalfNan : kHalfInfinity);
  }
  // Below this a half has no implicit leading bit and counts steps of 2^-24, so 2^-15 becomes 512.
  // The general path would wrap below zero for small exponents.
  if (magnitude < 0x1p-14f) {
    return sign | static_cast<uint32_t>(magnitude * 0x1p24f);
  }
  // A finite value too large for a half stops at the largest one: 65536 would come out as 0x7C00,
  // which is infinity, and becomes 0x7BFF.
  return sign | std::min(((bits & ~kSignBit) - kBiasDifference) >> kDroppedBits, kLargestHalf);
}

}  // namespace

// Any of the four encodings, decoded.
struct Interpreter::VectorInstruction {
  Op op;
  uint32_t destination;  // A vector register.
  // Codes as `operand` takes them. Entries that the operation does not use stay unread.
  std::array<uint32_t, 3> sources;
  // The short encodings have no field for this and keep the default.
  uint32_t maskDestination = Wave::kVcc;  // For a comparison or a carry.
  uint32_t absolute = 0;                  // A bit for each source.
  uint32_t negate = 0;
  bool clamp = false;
};

void Interpreter::executeVop1(uint32_t word) {
  constexpr Bits kOp{9, 8};
  executeVector({static_cast<Op>(kFirstVop1 + kOp(word)), kDestination(word), {kSource0(word)}});
}

void Interpreter::executeVop2(uint32_t word) {
  constexpr Bits kOp{25, 6};
  // The third source is the mask for the conditional choice. Operations with two sources do not
  // read it, and multiply-accumulate replaces it.
  executeVector({static_cast<Op>(kFirstVop2 + kOp(word)),
                 kDestination(word),
                 {kSource0(word), kFirstVectorOperand + kVectorSource1(word), Wave::kVcc}});
}

void Interpreter::executeVopc(uint32_t word) {
  constexpr Bits kOp{17, 8};
  // A comparison writes only a mask, so the destination of 0 is never used.
  executeVector({static_cast<Op>(kOp(word)),
                 0,
                 {kSource0(word), kFirstVectorOperand + kVectorSource1(word)}});
}

void Interpreter::executeVop3(uint32_t word) {
  constexpr Bits kLongDestination{0, 8};
  constexpr Bits kAbsolute{8, 3};
  constexpr Bits kClamp{11};
  constexpr Bits kCarryDestination{8, 7};  // In place of the two above.
  constexpr Bits kOp{17, 9};
  constexpr Bits kSource1{9, 9};
  constexpr Bits kSource2{18, 9};
  constexpr Bits kOutputScale{27, 2};
  constexpr Bits kNegate{29, 3};

  const uint32_t second = fetch();
  if (kOutputScale(second) != 0) {
    reject("output modifiers are not supported");
  }
  // One field fills both destinations, because a comparison takes it as a scalar pair and the
  // other operations take it as a vector register.
  VectorInstruction instruction = {
      .op = static_cast<Op>(kOp(word)),
      .destination = kLongDestination(word),
      .sources = {kSource0(second), kSource1(second), kSource2(second)},
      .maskDestination = kLongDestination(word),
      .negate = kNegate(second)};
  // Bits 8 to 14 name the carry's scalar pair here. Read as the absolute and clamp fields as well,
  // a register number would switch on modifiers by chance.
  if (instruction.op == Op::kAddInteger) {
    instruction.maskDestination = kCarryDestination(word);
  } else {
    instruction.absolute = kAbsolute(word);
    instruction.clamp = kClamp(word) != 0;
  }
  executeVector(instruction);
}

// Returns a changed copy and leaves the register alone. The absolute value comes before the
// negation, so a source with both gives -|x|: 2.0 and -2.0 both become -2.0.
Lanes Interpreter::source(const VectorInstruction& instruction, size_t index) {
  Lanes lanes = operand(instruction.sources[index]);
  const uint32_t kept = isSet(instruction.absolute, index) ? ~kSignBit : ~0u;
  const uint32_t flipped = isSet(instruction.negate, index) ? kSignBit : 0;
  for (uint32_t& bits : lanes) {
    bits = (bits & kept) ^ flipped;
  }
  return lanes;
}

// The index sequence expands into one `source` call and one argument per source, so the same code
// serves functions of one, two or three floats. The clamp comes last, on the finished result.
template <size_t kSources, typename Function>
void Interpreter::computeFloats(const VectorInstruction& instruction, Function function) {
  Lanes result;
  [&]<size_t... kIndex>(std::index_sequence<kIndex...>) {
    const std::array<Lanes, kSources> sources = {source(instruction, kIndex)...};
    for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
      result[lane] = std::bit_cast<uint32_t>(function(asFloat(sources[kIndex][lane])...));
    }
  }
  (std::make_index_sequence<kSources>());
  if (instruction.clamp) {
    for (uint32_t& bits : result) {
      bits = std::bit_cast<uint32_t>(saturate(asFloat(bits)));
    }
  }
  writeVector(instruction.destination, result);
}

template <typename Relation>
void Interpreter::compareFloats(const VectorInstruction& instruction, Relation relation) {
  const Lanes left = source(instruction, 0);
  const Lanes right = source(instruction, 1);
  uint64_t mask = 0;
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    // A NaN on either side makes each of the four relations false, so its lane gets a 0.
    mask |= uint64_t{relation(asFloat(left[lane]), asFloat(right[lane]))} << lane;
  }
  // The whole pair is replaced, so inactive lanes get 0 and do not keep their old bits.
  writeScalarPair(instruction.maskDestination, mask & activeLanes());
}

// `function` makes a lane's result from its number and the bits of its two sources.
template <typename Function>
void Interpreter::combineLanes(const VectorInstruction& instruction, Function function) {
  Lanes result = source(instruction, 0);
  const Lanes second = source(instruction, 1);
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    result[lane] = function(lane, result[lane], second[lane]);
  }
  writeVector(instruction.destination, result);
}

void Interpreter::addWithCarryOut(const VectorInstruction& instruction) {
  uint64_t carries = 0;
  combineLanes(instruction, [&](uint32_t lane, uint32_t a, uint32_t b) {
    // An unsigned sum that wrapped is smaller than either operand: 0xFFFFFFFF + 2 gives 1, so the
    // lane's carry is set.
    carries |= uint64_t{a + b < a} << lane;
    return a + b;
  });
  writeScalarPair(instruction.maskDestination, carries & activeLanes());
}

void Interpreter::executeVector(const VectorInstruction& instruction) {
  // The product is rounded before the sum is.
  constexpr auto multiplyAdd = [](float a, float b, float c) { return a * b + c; };
  switch (instruction.op) {
    case Op::kCompareLess:
      return compareFloats(instruction, std::less());
    case Op::kCompareLessOrEqual:
      return compareFloats(instruction, std::less_equal());
    case Op::kCompareGreater:
      return compareFloats(instruction, std::greater());
    case Op::kCompareGreaterOrEqual:
      return compareFloats(instruction, std::greater_equal());
    case Op::kAdd:
      return computeFloats<2>(instruction, std::plus());
    case Op::kSubtract:
      return computeFloats<2>(instruction, std::minus());
    case Op::kSubtractReversed:
      return computeFloats<2>(instruction, [](float a, float b) { return b - a; });
    case Op::kMultiply:
      return computeFloats<2>(instruction, std::multiplies());
    case Op::kMultiplyAdd:
      return computeFloats<3>(instruction, multiplyAdd);
    case Op::kMultiplyAccumulate: {
      VectorInstruction accumulating = instruction;
      // The destination's old value becomes the third source, as an operand code: for v5 that is
      // 261. The copy is needed because the instruction is const.
      accumulating.sources[2] = kFirstVectorOperand + instruction.destination;
      return computeFloats<3>(accumulating, multiplyAdd);
    }
    case Op::kMedian:
      return computeFloats<3>(instruction, median);
    case Op::kReciprocal:
      return computeFloats<1>(instruction, [](float a) { return 1.0f / a; });
    case Op::kLog2:
      return computeFloats<1>(instruction, [](float a) { return std::log2(a); });
    case Op::kExp2:
      return computeFloats<1>(instruction, [](float a) { return std::exp2(a); });
    case Op::kMove:
      // Moves bits without float arithmetic, so integers pass through as they are unless a sign
      // modifier is set.
      return writeVector(instruction.destination, source(instruction, 0));
    case Op::kAddInteger:
      return addWithCarryOut(instruction);
    case Op::kConditionalMask: {
      // The short form names VCC here, the long form any scalar pair or inline integer. A set bit
      // picks the second source, a clear one the first.
      const uint64_t mask = wideScalarOperand(instruction.sources[2]);
      return combineLanes(instruction, [mask](uint32_t lane, uint32_t a, uint32_t b) {
        return isSet(mask, lane) ? b : a;
      });
    }
    case Op::kPackHalves:
      return combineLanes(instruction, [](uint32_t, uint32_t a, uint32_t b) {
        // The first source fills the low half: 1.0 and 2.0 give 0x40003C00.
        return toHalfTowardZero(a) | toHalfTowardZero(b) << 16;
      });
  }
  // Each case above returns, so only a number without a case gets here.
  reject("unknown vector instruction");
}

}  // namespace qev::host::software_gpu
