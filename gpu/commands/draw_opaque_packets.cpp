// DrawCommandBuffer: the packets and registers of which only the encoding is known.

#include "packet_fields.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/platform/gpu_driver.h"

namespace qev::gpu {
namespace {

using packets::Marker;
using packets::Opcode;

// The first byte ends up lowest: 0x11, 0x22, 0x33, 0x44 give 0x44332211.
uint32_t packBytes(uint8_t byte0, uint8_t byte1, uint8_t byte2, uint8_t byte3) {
  return packets::halves(byte0 | byte1 << 8, byte2 | byte3 << 8);
}

// Replaces bit 0 and does not merge it: 0x07 with false becomes 0x06, and whatever the caller had
// in that bit is lost.
uint8_t withLowBit(uint8_t byte, bool bit) { return static_cast<uint8_t>((byte & ~1) | bit); }

}  // namespace

// Writes a NOP of 64 dwords, header included, and returns its body so that the caller can fill in
// arguments. Returns null when there is no room, which callers must check. Only the header and the
// marker in body[0] are written here; the other 62 dwords keep what the memory held unless the
// caller sets them.
uint32_t* DrawCommandBuffer::writeMarkerBlock(Marker marker) {
  constexpr uint32_t kBodyDwords = 63;
  if (!reserve(1 + kBodyDwords)) {
    return nullptr;
  }
  cursor[0] = packets::header(Opcode::kNop, kBodyDwords);
  uint32_t* body = cursor + 1;
  body[0] = packets::toDword(marker);
  // The cursor passes the whole block at once. The returned pointer still refers to the reserved
  // dwords, so arguments can be stored after this.
  cursor = body + kBodyDwords;
  return body;
}

void DrawCommandBuffer::insertMarkerBlock777() { writeMarkerBlock(Marker::kBlock777); }

// The 64-bit argument is split with its low half first, so b lands in body[3].
void DrawCommandBuffer::insertMarkerBlock778(uint64_t a, uint32_t b) {
  if (uint32_t* body = writeMarkerBlock(Marker::kBlock778)) {
    body[1] = packets::low32(a);
    body[2] = packets::high32(a);
    body[3] = b;
  }
}

// The arguments start at body[4]. Words 1 to 3 are not touched, so they hold nothing a reader of
// the block may rely on.
void DrawCommandBuffer::insertMarkerBlock780(uint32_t a, uint32_t b) {
  if (uint32_t* body = writeMarkerBlock(Marker::kBlock780)) {
    body[4] = a;
    body[5] = b;
  }
}

// The layout differs from the parameter order: b fills words 1 and 2, c word 3, a word 4 and d
// word 5.
void DrawCommandBuffer::insertMarkerBlock781(uint32_t a, uint64_t b, uint32_t c, uint32_t d) {
  if (uint32_t* body = writeMarkerBlock(Marker::kBlock781)) {
    body[1] = packets::low32(b);
    body[2] = packets::high32(b);
    body[3] = c;
    body[4] = a;
    body[5] = d;
  }
}

// The draws below come in pairs. The short form passes a modifier of 0 to the long one, and the
// long one runs it through drawFlags before the driver sees it. The number in a name is the room
// in dwords that the driver is offered.
void DrawCommandBuffer::driverDraw7A(uint32_t a) { driverDraw7AWithModifier(a, 0); }

void DrawCommandBuffer::driverDraw7AWithModifier(uint32_t a, uint32_t modifier) {
  writeThroughDriver(7, gpu_driver::driverWriteDraw7A, a, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw7B() { driverDraw7BWithModifier(0); }

void DrawCommandBuffer::driverDraw7BWithModifier(uint32_t modifier) {
  writeThroughDriver(7, gpu_driver::driverWriteDraw7B, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw9A(uint32_t a, uint32_t b) { driverDraw9AWithModifier(a, b, 0); }

void DrawCommandBuffer::driverDraw9AWithModifier(uint32_t a, uint32_t b, uint32_t modifier) {
  writeThroughDriver(9, gpu_driver::driverWriteDraw9A, a, b, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw9B(uint32_t a, uint32_t b, uint8_t c, uint8_t d) {
  driverDraw9BWithModifier(a, b, c, d, 0);
}

// Takes the same arguments as the 9C form below and differs only in the driver function, so a
// mix-up between the two would compile without complaint.
void DrawCommandBuffer::driverDraw9BWithModifier(uint32_t a, uint32_t b, uint8_t c, uint8_t d,
                                                 uint32_t modifier) {
  writeThroughDriver(9, gpu_driver::driverWriteDraw9B, a, b, c, d, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw9C(uint32_t a, uint32_t b, uint8_t c, uint8_t d) {
  driverDraw9CWithModifier(a, b, c, d, 0);
}

void DrawCommandBuffer::driverDraw9CWithModifier(uint32_t a, uint32_t b, uint8_t c, uint8_t d,
                                                 uint32_t modifier) {
  writeThroughDriver(9, gpu_driver::driverWriteDraw9C, a, b, c, d, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw13(uint32_t a, uint32_t b, uint64_t c, uint64_t d) {
  driverDraw13WithModifier(a, b, c, d, 0);
}

// Both 64-bit arguments reach the driver whole; splitting them into dwords is its task.
void DrawCommandBuffer::driverDraw13WithModifier(uint32_t a, uint32_t b, uint64_t c, uint64_t d,
                                                 uint32_t modifier) {
  writeThroughDriver(13, gpu_driver::driverWriteDraw13, a, b, c, d, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw16A(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e,
                                      uint8_t f) {
  driverDraw16AWithModifier(a, b, c, d, e, f, 0);
}

// As with the 9B and 9C forms, 16A and 16B share one signature and one size, and only the driver
// function tells them apart.
void DrawCommandBuffer::driverDraw16AWithModifier(uint32_t a, uint32_t b, uint64_t c, uint32_t d,
                                                  uint8_t e, uint8_t f, uint32_t modifier) {
  writeThroughDriver(16, gpu_driver::driverWriteDraw16A, a, b, c, d, e, f, drawFlags(modifier));
}

void DrawCommandBuffer::driverDraw16B(uint32_t a, uint32_t b, uint64_t c, uint32_t d, uint8_t e,
                                      uint8_t f) {
  driverDraw16BWithModifier(a, b, c, d, e, f, 0);
}

void DrawCommandBuffer::driverDraw16BWithModifier(uint32_t a, uint32_t b, uint64_t c, uint32_t d,
                                                  uint8_t e, uint8_t f, uint32_t modifier) {
  writeThroughDriver(16, gpu_driver::driverWriteDraw16B, a, b, c, d, e, f, drawFlags(modifier));
}

void DrawCommandBuffer::insertDriverStateBlock() {
  writeStateBlock(gpu_driver::driverWriteStateBlock);
}

void DrawCommandBuffer::driverState3() { writeThroughDriver(3, gpu_driver::driverWriteState3); }

// The A, B and C forms all end in the D form with its second parameter at 0. Calling this with 5
// and 9 becomes driverControl3D(5, 0, 9), and the driver receives 5, 9, 0.
void DrawCommandBuffer::driverControl3A(uint8_t a, uint32_t b) { driverControl3D(a, 0, b); }

void DrawCommandBuffer::driverControl3B(uint8_t a) { driverControl3D(a, 0, 0); }

void DrawCommandBuffer::driverControl3C(uint8_t a, uint32_t b) { driverControl3A(a, b); }

// The last two arguments swap places on the way to the driver: 5, 7, 9 arrive as 5, 9, 7. The
// shorter forms depend on this order.
void DrawCommandBuffer::driverControl3D(uint8_t a, uint32_t b, uint32_t c) {
  writeThroughDriver(3, gpu_driver::driverWriteControl3, a, c, b);
}

// Does by hand what writeThroughDriver does for the others, because here the cursor has to advance
// by seven dwords regardless of the result.
void DrawCommandBuffer::driverPacket7(uint32_t a, uint32_t b) {
  constexpr uint32_t kDwords = 7;
  if (reserve(kDwords)) {
    gpu_driver::driverWritePacket7(cursor, kDwords, a, b);
    cursor += kDwords;  // Whatever the driver says.
  }
}

// The address is sent in units of 64 bytes, so its low six bits are dropped. Two bits remain for
// the high part, which covers 40-bit addresses: 0x4000000000 gives 0 in the low dword and 0xBFC01
// in the last. The value is stored less 32, so 40 is sent as 8, and a value below 32 would wrap
// around.
void DrawCommandBuffer::insertPacket8E(uint64_t address, uint32_t value) {
  using UnitsHigh = RegisterField<0, 2>;
  constexpr uint32_t kValueBias = 32;
  constexpr uint32_t kFixedBits = 0xBFC00;
  const uint64_t units = address / 64;
  write(packets::packet(Opcode::kPacket8E, value - kValueBias, packets::low32(units),
                        UnitsHigh::encode(packets::high32(units)) | kFixedBits));
}

// Only the low 16 bits of the value are kept.
void DrawCommandBuffer::setContextRegister006(uint32_t value) {
  writeContextRegs(0xA006, packets::LowHalf::encode(value));
}

void DrawCommandBuffer::setContextRegister0D8(bool value) {
  writeContextRegs(0xA0D8, RegisterFlag<31>::encode(value));
}

// The first two arguments are exchanged: b goes to 0xA0E8, a to 0xA0E9 and c to 0xA0EA.
void DrawCommandBuffer::setContextRegisters0E8(uint32_t a, uint32_t b, uint32_t c) {
  writeContextRegs(0xA0E8, b, a, c);
}

// Six bytes fill two consecutive registers, four in the first and two in the second, whose upper
// half is always zero.
void DrawCommandBuffer::setContextRegisters0EB(uint8_t a, uint8_t b, uint8_t c, uint8_t d,
                                               uint8_t e, uint8_t f) {
  writeContextRegs(0xA0EB, packBytes(a, b, c, d), packBytes(e, f, 0, 0));
}

// With the packing above, the registers receive 0xFF00FF00 and 0x0000FF00.
void DrawCommandBuffer::resetContextRegisters0EB() {
  setContextRegisters0EB(0, 0xFF, 0, 0xFF, 0, 0xFF);
}

void DrawCommandBuffer::setContextRegister1B5(uint8_t value) { writeContextRegs(0xA1B5, value); }

void DrawCommandBuffer::setContextRegister20D(bool a, bool b) {
  writeContextRegs(0xA20D, RegisterFlag<0>::encode(a) | RegisterFlag<1>::encode(b));
}

void DrawCommandBuffer::setContextRegister2A6(uint32_t value) { writeContextRegs(0xA2A6, value); }

void DrawCommandBuffer::setContextRegister2B0(uint32_t value) { writeContextRegs(0xA2B0, value); }

void DrawCommandBuffer::setContextRegister2B1(uint32_t value) { writeContextRegs(0xA2B1, value); }

void DrawCommandBuffer::setContextRegister2D4(uint32_t value) { writeContextRegs(0xA2D4, value); }

void DrawCommandBuffer::setUconfigRegister248(uint32_t value) {
  write(packets::setUconfigRegs(0xC248, value));
}

// The flags take over bit 0 of the outer bytes, so that bit of a and d is ignored. Bytes 0x10,
// 0x20, 0x30, 0x41 with e true and f false give 0x40302011.
void DrawCommandBuffer::setUconfigRegister382(uint8_t a, uint8_t b, uint8_t c, uint8_t d, bool e,
                                              bool f) {
  write(packets::setUconfigRegs(0xC382, packBytes(withLowBit(a, e), b, c, withLowBit(d, f))));
}

// Here e goes to the second register, while b, d and the choice share the third. The dispatch
// buffer's method of the same name has no choice to pass.
void DrawCommandBuffer::setUconfigRegisters41D(uint32_t a, uint32_t b, uint32_t c, uint32_t d,
                                               uint32_t e) {
  using Choice = RegisterField<16, 2>;
  // Maps 1 to 0 and 2 to 1. Any other number, 0 included, becomes 2, so each input fits the two
  // bits.
  const uint32_t choice = c == 1 || c == 2 ? c - 1 : 2;
  write(packets::setUconfigRegs(packets::kRegisters41D, a, e,
                                packets::register41F(b, d) | Choice::encode(choice)));
}

void DrawCommandBuffer::setConfigRegister8102(uint32_t value) {
  // This number goes into the packet as it is, with no base taken off.
  write(packets::packet(Opcode::kSetConfigReg, 0x8102, value));
}

}  // namespace qev::gpu
