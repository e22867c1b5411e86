/*
 * Moves one to four dwords per lane between vector registers and a buffer that four scalar
 * registers describe. The member decodes both instruction words and rejects unsupported accesses
 * before it touches a lane. For each active lane it then gathers the data to store, tests the
 * lane's position against the buffer, lets the helpers reach memory, and writes back what was
 * loaded. Formatted loads pass through the descriptor's selectors, while stores write the register
 * bits in order.
 */
#include <algorithm>
#include <array>
#include <bit>

#include "gpu/fault.h"
#include "gpu/memory.h"
#include "gpu/shader/buffer_descriptor.h"
#include "gpu/shader/interpreter.h"

namespace qev::host::software_gpu {
namespace {

enum class Op : uint32_t {
  kLoadFormatX = 0,
  kLoadFormatXyzw = 3,
  kStoreFormatXyz = 6,
  kStoreDword = 28,
};

enum class NumberFormat : uint32_t { kUnsigned = 4, kSigned = 5, kFloat = 7 };

using Element = std::array<uint32_t, 4>;

// Only formats whose channels need no conversion are supported.
uint32_t channelCount(const BufferDescriptor& buffer) {
  // The place in the list gives the channel count: format 13 stands at index 2, so it has 3
  // channels.
  constexpr std::array<uint32_t, 4> kFormatsByChannels = {4, 11, 13, 14};
  const auto found = std::ranges::find(kFormatsByChannels, buffer.dataFormat);
  const auto number = static_cast<NumberFormat>(buffer.numberFormat);
  if (found == kFormatsByChannels.end() ||
      (number != NumberFormat::kUnsigned && number != NumberFormat::kSigned &&
       number != NumberFormat::kFloat)) {
    throwFault(FaultKind::kBadInstruction, "buffer format %u of type %u is not supported",
               buffer.dataFormat, buffer.numberFormat);
  }
  return static_cast<uint32_t>(found - kFormatsByChannels.begin()) + 1;
}

Element loadElement(const BufferDescriptor& buffer, uint64_t address) {
  // Indexed by a selector: the constants 0 and 1, two reserved values, and the four channels.
  constexpr size_t kFirstChannel = 4;
  const bool isFloat = static_cast<NumberFormat>(buffer.numberFormat) == NumberFormat::kFloat;
  // The slots not named here start as 0, so a selector for a channel that the format lacks gives
  // 0.
  std::array<uint32_t, 8> choices = {0, isFloat ? std::bit_cast<uint32_t>(1.0f) : 1};
  std::ranges::copy(visibleDwords(address, channelCount(buffer)), &choices[kFirstChannel]);

  Element element;
  for (uint32_t i = 0; i < element.size(); ++i) {
    // Each result has its own 3-bit selector. A 5 in bits 3 to 5 puts the buffer's second channel
    // in element 1.
    element[i] = choices[Bits{3 * i, 3}(buffer.selectors)];
  }
  return element;
}

// Moves one lane's `count` dwords between `element` and the buffer.
void transfer(Op op, const BufferDescriptor& buffer, uint64_t address, Element& element,
              uint32_t count) {
  if (op <= Op::kLoadFormatXyzw) {
    element = loadElement(buffer, address);
    return;
  }
  // A formatted store stops at the format's channels: three registers into format 11 write two
  // dwords. A plain dword store must not ask for the count, which would throw for an unsupported
  // format.
  const uint32_t stored = op == Op::kStoreDword ? count : std::min(count, channelCount(buffer));
  for (uint32_t i = 0; i < stored; ++i) {
    storeDword(address + 4 * i, element[i]);
  }
}

// How many vector registers the instruction loads or stores; 0 if it is not supported.
uint32_t registerCount(Op op) {
  switch (op) {
    case Op::kStoreFormatXyz:
      return 3;
    case Op::kStoreDword:
      return 1;
    default:
      // A load's number is one less than its register count, so number 3 loads four.
      return op <= Op::kLoadFormatXyzw ? static_cast<uint32_t>(op) + 1 : 0;
  }
}

}  // namespace

void Interpreter::executeMubuf(uint32_t word) {
  constexpr Bits kOffset{0, 12};
  constexpr Bits kHasOffset{12};
  constexpr Bits kHasIndex{13};
  constexpr Bits kWideAddressOrLds{15, 2};
  constexpr Bits kOp{18, 7};
  constexpr Bits kAddressRegister{0, 8};
  constexpr Bits kDataRegister{8, 8};
  constexpr Bits kDescriptorQuad{16, 5};
  constexpr Bits kScalarOffset{24, 8};

  const uint32_t second = fetch();
  const auto op = static_cast<Op>(kOp(word));
  const uint32_t count = registerCount(op);
  const BufferDescriptor buffer(scalarRegisters(4 * kDescriptorQuad(second), 4));
  if (count == 0 || kWideAddressOrLds(word) != 0 || buffer.swizzled || buffer.addsThreadId) {
    reject("unsupported buffer access");
  }

  // The index comes first among the address registers. A load may overwrite them, hence the copies.
  uint32_t nextAddress = kAddressRegister(second);
  // The register number advances only if there is an index. With both, v4 holds the index and v5
  // the offset; with an offset alone, v4 holds that.
  const Lanes indices = kHasIndex(word) != 0 ? vectorRegister(nextAddress++) : Lanes{};
  const Lanes offsets = kHasOffset(word) != 0 ? vectorRegister(nextAddress) : Lanes{};
  const uint64_t commonOffset = uint64_t{kOffset(word)} + scalarOperand(kScalarOffset(second));
  const bool loads = op <= Op::kLoadFormatXyzw;
  for (uint32_t lane = 0; lane < kWaveLanes; ++lane) {
    if (!isSet(activeLanes(), lane)) {
      continue;
    }
    // Starts at zero, so a load outside the buffer still writes zeros to its registers.
    Element element = {};
    for (uint32_t i = 0; !loads && i < count; ++i) {
      element[i] = vectorRegister(kDataRegister(second) + i)[lane];
    }
    const uint64_t offset = commonOffset + offsets[lane];
    if (buffer.holds(indices[lane], offset)) {
      transfer(op, buffer, buffer.addressOf(indices[lane], offset), element, count);
    }
    for (uint32_t i = 0; loads && i < count; ++i) {
      vectorRegister(kDataRegister(second) + i)[lane] = element[i];
    }
  }
}

}  // namespace qev::host::software_gpu
