/*
 * Carries out the scalar instructions: a move, jumps, a 64-bit OR, program control and loads from
 * memory. They act once for the whole wave, whichever lanes are active. A jump only changes the
 * program counter, from which the interpreter's loop fetches next, and the program's end only sets
 * the flag which that loop tests.
 */
#include <algorithm>

#include "gpu/memory.h"
#include "gpu/shader/buffer_descriptor.h"
#include "gpu/shader/interpreter.h"

namespace qev::host::software_gpu {
namespace {

constexpr Bits kSource0{0, 8};
constexpr Bits kSource1{8, 8};
constexpr Bits kDestination{16, 7};

}  // namespace

void Interpreter::executeSop1(uint32_t word) {
  enum class Op { kMovB32 = 0x03, kSetPcB64 = 0x20, kSwapPcB64 = 0x21 };
  constexpr Bits kOp{8, 8};
  switch (static_cast<Op>(kOp(word))) {
    case Op::kMovB32:
      wave_.scalars[kDestination(word)] = scalarOperand(kSource0(word));
      return;
    case Op::kSetPcB64:
      wave_.programCounter = wideScalarOperand(kSource0(word));
      return;
    case Op::kSwapPcB64: {
      // Read before the pair is written, as both may name the same registers. The counter already
      // points past this instruction, so the saved value is where a return continues.
      const uint64_t target = wideScalarOperand(kSource0(word));
      writeScalarPair(kDestination(word), wave_.programCounter);
      wave_.programCounter = target;
      return;
    }
  }
  reject("unknown scalar instruction");
}

void Interpreter::executeSop2(uint32_t word) {
  constexpr Bits kOp{23, 7};
  constexpr uint32_t kOrB64 = 0x11;
  if (kOp(word) != kOrB64) {
    reject("unknown scalar instruction");
  }
  writeScalarPair(kDestination(word),
                  wideScalarOperand(kSource0(word)) | wideScalarOperand(kSource1(word)));
}

void Interpreter::executeSopp(uint32_t word) {
  enum class Op { kNop = 0, kEndProgram = 1, kWaitCount = 12 };
  constexpr Bits kOp{16, 7};
  switch (static_cast<Op>(kOp(word))) {
    case Op::kNop:
    // There is nothing to wait for, since each instruction finishes before the next is fetched.
    case Op::kWaitCount:
      return;
    case Op::kEndProgram:
      ended_ = true;
      return;
  }
  reject("unknown program-control instruction");
}

void Interpreter::executeSmrd(uint32_t word) {
  enum class Op { kLoadDwordX4 = 2, kBufferLoadDwordX16 = 12 };
  constexpr Bits kOffset{0, 8};
  constexpr Bits kOffsetIsImmediate{8};
  constexpr Bits kBasePair{9, 6};
  constexpr Bits kFirstLoaded{15, 7};
  constexpr Bits kOp{22, 5};
  constexpr uint32_t kLiteralOffset = 255;

  // An offset in the instruction counts dwords, and one in a register bytes.
  uint64_t offset = uint64_t{4} * kOffset(word);
  if (kOffsetIsImmediate(word) == 0) {
    const uint64_t value = scalarOperand(kOffset(word));
    // Code 255 here means a literal that counts dwords, so 4 becomes 16 bytes. A register's byte
    // count is rounded down to a dword: 18 becomes 16.
    offset = kOffset(word) == kLiteralOffset ? 4 * value : value & ~uint64_t{3};
  }
  // The field counts pairs, so 3 means s6.
  const uint32_t base = 2 * kBasePair(word);
  switch (static_cast<Op>(kOp(word))) {
    case Op::kLoadDwordX4:
      std::ranges::copy(visibleDwords(wideScalarOperand(base) + offset, 4),
                        scalarRegisters(kFirstLoaded(word), 4).begin());
      return;
    case Op::kBufferLoadDwordX16: {
      const BufferDescriptor buffer(scalarRegisters(base, 4));
      const std::span<uint32_t> loaded = scalarRegisters(kFirstLoaded(word), 16);
      size_t inside = 0;
      // Counts the leading dwords inside the buffer. With stride 0, 40 records and offset 0, ten
      // are inside and the last six registers become 0.
      while (inside < loaded.size() && buffer.holds(0, offset + 4 * inside)) {
        ++inside;
      }
      // The descriptor was copied out of its registers above, so the loaded registers may overlap
      // them.
      std::ranges::fill(loaded, 0);
      std::ranges::copy(visibleDwords(buffer.addressOf(0, offset), inside), loaded.begin());
      return;
    }
  }
  reject("unknown scalar load");
}

}  // namespace qev::host::software_gpu
