// The command processor's packet format. A type-3 packet is a header, which holds the opcode
// and the length, and a body of 1 to 16,384 dwords. Packets of fixed length are values here:
//
//   packets::packet(Opcode::kNumInstances, count)            // std::array<uint32_t, 2>
//   packets::setContextRegs(reg::DB_DEPTH_BOUNDS_MIN, 0.f, 1.f)

#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/packet_arguments.h"

namespace qev::gpu::packets {

enum class Opcode : uint32_t {
  kNop = 0x10,
  kSetBase = 0x11,
  kIndexBufferSize = 0x13,
  kSetPredication = 0x20,
  kCondExec = 0x22,
  kIndexBase = 0x26,
  kIndexType = 0x2A,
  kNumInstances = 0x2F,
  kIndirectBufferConst = 0x33,
  kStrmoutBufferUpdate = 0x34,
  kWriteData = 0x37,
  kMemSemaphore = 0x39,
  kWaitRegMem = 0x3C,
  kIndirectBuffer = 0x3F,
  kCopyData = 0x40,
  kPfpSyncMe = 0x42,
  kEventWrite = 0x46,
  kEventWriteEop = 0x47,
  kEventWriteEos = 0x48,
  kReleaseMem = 0x49,
  kDmaData = 0x50,
  kAcquireMem = 0x58,
  kRewind = 0x59,
  kSetConfigReg = 0x68,
  kSetContextReg = 0x69,
  kSetShReg = 0x76,
  kSetQueueReg = 0x78,
  kSetUconfigReg = 0x79,
  kWriteConstRam = 0x81,
  kDumpConstRam = 0x83,
  kIncrementCeCounter = 0x84,
  kIncrementDeCounter = 0x85,
  kWaitOnCeCounter = 0x86,
  kWaitOnDeCounterDiff = 0x88,
  kPacket8E = 0x8E,
};

// The first body dword of a NOP that tells tools what it carries or precedes.
enum class Marker : uint32_t {
  kEmbeddedData = 0x68750000,  // With the block's log2 alignment in bits 12 to 15.
  kBufferInUserData = 0x68750004,
  kTextureInUserData = 0x68750005,
  kSamplerInUserData = 0x68750006,
  kCounterSelectBegin = 0x68750007,
  kCounterSelectEnd = 0x68750008,
  kCounterCopyBegin = 0x68750009,
  kCounterCopyEnd = 0x6875000A,
  kUserDataRegion = 0x6875000D,
  kBlock777 = 0x68750777,
  kBlock778 = 0x68750778,
  kBlock780 = 0x68750780,
  kBlock781 = 0x68750781,
  kInlineIndices = 0x68752000,  // Also what embedded data with 4-byte alignment is marked with.
};

// A packet carries a register's number less the base of its space.
inline constexpr uint32_t kConfigBase = 0x2000;
inline constexpr uint32_t kShBase = 0x2C00;
inline constexpr uint32_t kQueueBase = 0x3240;
inline constexpr uint32_t kContextBase = 0xA000;
inline constexpr uint32_t kUconfigBase = 0xC000;

inline constexpr uint32_t kMaxBodyDwords = 0x4000;

// Set in the body of a REWIND packet once the slot behind it may be executed.
inline constexpr uint32_t kSlotValid = 0x80000000;

// The fields of a packet's first dword.
using HeaderPacketType = RegisterField<30, 2>;
using HeaderBodyDwordsLessOne = RegisterField<16, 14>;
using HeaderOpcode = RegisterField<8, 8, Opcode>;
using HeaderShaderType = RegisterField<1, 1, ShaderType>;

constexpr uint32_t header(Opcode opcode, uint32_t bodyDwords,
                          ShaderType type = ShaderType::kGraphics) {
  constexpr uint32_t kType3 = 3;
  return HeaderPacketType::encode(kType3) | HeaderBodyDwordsLessOne::encode(bodyDwords - 1) |
         HeaderOpcode::encode(opcode) | HeaderShaderType::encode(type);
}

// An integer or an enumerator by value, a float by its bits. 64-bit values must be split first.
template <class T>
requires(std::is_scalar_v<T> && sizeof(T) <= sizeof(uint32_t)) constexpr uint32_t toDword(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    return std::bit_cast<uint32_t>(value);
  } else {
    return static_cast<uint32_t>(value);
  }
}

constexpr uint32_t low32(uint64_t value) { return static_cast<uint32_t>(value); }
constexpr uint32_t high32(uint64_t value) { return static_cast<uint32_t>(value >> 32); }

// Two 16-bit numbers in one dword.
using LowHalf = RegisterField<0, 16>;
using HighHalf = RegisterField<16, 16>;

constexpr uint32_t halves(uint32_t low, uint32_t high) {
  return LowHalf::encode(low) | HighHalf::encode(high);
}

// The upper part of an address, for packets that keep 48 or 40 of its bits.
constexpr uint32_t high16(uint64_t address) { return high32(address) & 0xFFFF; }
constexpr uint32_t high8(uint64_t address) { return high32(address) & 0xFF; }

// The lower part of an address, rounded down to `alignment` bytes.
constexpr uint32_t alignedLow32(uint64_t address, uint32_t alignment) {
  return low32(address) & ~(alignment - 1);
}

template <size_t kDwords>
using Packet = std::array<uint32_t, kDwords>;

template <class... Body>
constexpr Packet<1 + sizeof...(Body)> packet(ShaderType type, Opcode opcode, Body... body) {
  return {header(opcode, sizeof...(Body), type), toDword(body)...};
}

template <class... Body>
constexpr auto packet(Opcode opcode, Body... body) {
  return packet(ShaderType::kGraphics, opcode, body...);
}

constexpr Packet<2> marker(Marker marker) { return packet(Opcode::kNop, marker); }

// Each of these sets consecutive registers, starting with `first`.

template <class... Values>
constexpr auto setConfigRegs(uint32_t first, Values... values) {
  return packet(Opcode::kSetConfigReg, first - kConfigBase, values...);
}

template <class... Values>
constexpr auto setShRegs(ShaderType type, uint32_t first, Values... values) {
  return packet(type, Opcode::kSetShReg, first - kShBase, values...);
}

template <class... Values>
constexpr auto setContextRegs(uint32_t first, Values... values) {
  return packet(Opcode::kSetContextReg, first - kContextBase, values...);
}

template <class... Values>
constexpr auto setUconfigRegs(uint32_t first, Values... values) {
  return packet(Opcode::kSetUconfigReg, first - kUconfigBase, values...);
}

// And each of these is the start of such a packet, to be followed by `count` values.

constexpr Packet<2> beginConfigRegs(uint32_t first, uint32_t count) {
  return {header(Opcode::kSetConfigReg, 1 + count), first - kConfigBase};
}

constexpr Packet<2> beginShRegs(ShaderType type, uint32_t first, uint32_t count) {
  return {header(Opcode::kSetShReg, 1 + count, type), first - kShBase};
}

constexpr Packet<2> beginContextRegs(uint32_t first, uint32_t count) {
  return {header(Opcode::kSetContextReg, 1 + count), first - kContextBase};
}

constexpr Packet<2> beginUconfigRegs(uint32_t first, uint32_t count) {
  return {header(Opcode::kSetUconfigReg, 1 + count), first - kUconfigBase};
}

}  // namespace qev::gpu::packets
