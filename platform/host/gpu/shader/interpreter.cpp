/*
 * Runs a wave: the loop fetches the word at the program counter, finds the encoding from its
 * leading bits and calls the member for it, until one of them sets the end flag. The other
 * functions are the operand and register helpers that those members share. The wave carries state
 * from one instruction to the next, while the literal and the recorded address and word belong to
 * the current instruction alone.
 */
#include "gpu/shader/interpreter.h"

#include <array>
#include <bit>
#include <cinttypes>

#include "gpu/fault.h"
#include "gpu/memory.h"
#include "qev/host/kernel.h"

namespace qev::host {
namespace software_gpu {
namespace {

// Without branches only a jump can repeat code, and then it repeats it for ever.
constexpr uint32_t kMaxInstructions = 100'000;

// Operand codes.
constexpr uint32_t kZero = 128;       // Up to 64 follow,
constexpr uint32_t kSixtyFour = 192;  // then -1 to -16.
constexpr uint32_t kMinusSixteen = 208;
constexpr uint32_t kFirstFloat = 240;
constexpr uint32_t kLiteral = 255;
constexpr uint32_t kFirstVector = 256;

constexpr std::array kInlineFloats = {0.5f, -0.5f, 1.0f, -1.0f, 2.0f, -2.0f, 4.0f, -4.0f};

}  // namespace

void Interpreter::run() {
  // The end flag is tested before the count, so a program whose 100,000th instruction ends it is
  // still accepted.
  for (uint32_t count = 0; !ended_; ++count) {
    if (count == kMaxInstructions) {
      reject("the program does not end");
    }
    // A literal left from the previous instruction would otherwise be taken for this one's. The
    // address and the word are kept for `reject`, since fetching moves the counter on.
    literal_.reset();
    instructionAddress_ = wave_.programCounter;
    instructionWord_ = fetch();
    execute(instructionWord_);
  }
}

uint32_t Interpreter::fetch() {
  const uint64_t address = wave_.programCounter;
  // The subtraction is unsigned, so an address below the range wraps to a huge number and one
  // comparison covers both ends. The range starts empty, which sends the first fetch through the
  // lookup.
  if (address % 4 != 0 || address - reinterpret_cast<uintptr_t>(code_.data()) >= code_.size()) {
    visibleDwords(address, 1);
    code_ = findGpuRange(address);
  }
  // Moved on before the instruction executes, so further fetches get its remaining words and a
  // jump that saves the counter saves the next instruction's address.
  wave_.programCounter += 4;
  return *reinterpret_cast<const uint32_t*>(address);
}

void Interpreter::execute(uint32_t word) {
  struct Encoding {
    uint32_t prefix;
    uint32_t prefixBits;
    void (Interpreter::*execute)(uint32_t);
  };
  // The first match counts, so a longer prefix stands before a shorter one that it extends.
  static constexpr Encoding kEncodings[] = {
      {0b0111111, 7, &Interpreter::executeVop1},   {0b0111110, 7, &Interpreter::executeVopc},
      {0b0, 1, &Interpreter::executeVop2},         {0b110100, 6, &Interpreter::executeVop3},
      {0b101111101, 9, &Interpreter::executeSop1}, {0b101111111, 9, &Interpreter::executeSopp},
      {0b10, 2, &Interpreter::executeSop2},        {0b11000, 5, &Interpreter::executeSmrd},
      {0b111000, 6, &Interpreter::executeMubuf},   {0b110010, 6, &Interpreter::executeVintrp},
      {0b111100, 6, &Interpreter::executeMimg},    {0b111110, 6, &Interpreter::executeExp},
  };
  for (const Encoding& encoding : kEncodings) {
    if (word >> (32 - encoding.prefixBits) == encoding.prefix) {
      return (this->*encoding.execute)(word);
    }
  }
  reject("unknown encoding");
}

void Interpreter::reject(const char* what) const {
  throwFault(FaultKind::kBadInstruction, "%s: 0x%08X at 0x%" PRIx64, what, instructionWord_,
             instructionAddress_);
}

uint32_t Interpreter::scalarOperand(uint32_t code) {
  if (code < kZero) {
    return wave_.scalars[code];
  }
  if (code <= kMinusSixteen) {
    // Code 133 gives 5, and code 193 gives 192 - 193, which is -1 in 32 bits.
    return code <= kSixtyFour ? code - kZero : kSixtyFour - code;
  }
  // Codes 209 to 239 wrap to large numbers here and fail the test. Code 242 gives 1.0.
  if (code - kFirstFloat < kInlineFloats.size()) {
    return std::bit_cast<uint32_t>(kInlineFloats[code - kFirstFloat]);
  }
  if (code != kLiteral) {
    reject("unknown operand");
  }
  // Two operands with the literal code share one word. Fetching again would swallow the next
  // instruction.
  if (!literal_) {
    literal_ = fetch();
  }
  return *literal_;
}

uint64_t Interpreter::wideScalarOperand(uint32_t code) {
  if (code < kZero) {
    const std::span<uint32_t> pair = scalarRegisters(code, 2);
    return join(pair[0], pair[1]);
  }
  if (code > kMinusSixteen) {
    reject("unknown 64-bit operand");
  }
  // Sign extension makes code 193 a mask of 64 ones, not 32. Literals never get here, as their
  // code is rejected above.
  return int64_t{static_cast<int32_t>(scalarOperand(code))};
}

Lanes Interpreter::operand(uint32_t code) {
  if (code >= kFirstVector) {
    return wave_.vectors[code - kFirstVector];
  }
  Lanes lanes;
  lanes.fill(scalarOperand(code));
  return lanes;
}

std::span<uint32_t> Interpreter::scalarRegisters(uint32_t first, uint32_t count) {
  if (first + count > wave_.scalars.size()) {
    reject("scalar registers out of range");
  }
  return std::span(wave_.scalars).subspan(first, count);
}

Lanes& Interpreter::vectorRegister(uint32_t index) {
  if (index >= wave_.vectors.size()) {
    reject("vector register out of range");
  }
  return wave_.vectors[index];
}

void Interpreter::writeScalarPair(uint32_t first, uint64_t value) {
  const std::span<uint32_t> pair = scalarRegisters(first, 2);
  pair[0] = low32(value);
  pair[1] = high32(value);
}

void Interpreter::writeVector(uint32_t index, const Lanes& values) {
  Lanes& destination = vectorRegister(index);
  const uint64_t active = activeLanes();
  // With all lanes active a plain copy gives the same result as the loop.
  if (active == ~uint64_t{0}) {
    destination = values;
    return;
  }
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    if (isSet(active, lane)) {
      destination[lane] = values[lane];
    }
  }
}

}  // namespace software_gpu

bool runWave(Wave& wave) {
  // This interpreter gets no ports, so interpolation and exports are rejected in such a wave.
  return software_gpu::recordingFaults([&] { software_gpu::Interpreter(wave).run(); });
}

}  // namespace qev::host
