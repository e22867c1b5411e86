/*
 * Carries out the packets that write data to registers, GDS or memory. writeData() stores the
 * values in the packet one by one, so a fault leaves the earlier ones written. dmaData() decodes
 * both ends into Endpoints, has bytesOf() turn them into byte spans, and only then lets transfer()
 * copy, so a bad end faults before anything moves.
 */
#include "gpu/processor/transfers.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "gpu/memory.h"

namespace qev::host::software_gpu {
namespace {

// One end of a DMA transfer.
struct Endpoint {
  // The order matters: dmaData() casts two-bit packet fields to this type, and the four values
  // cover all they can hold.
  enum class Space { kAddress, kGds, kData, kAddressThroughL2 };

  Space space;
  bool isRegister;  // The address is the register's number times four.
  bool stays;       // The address does not advance.
  uint64_t address;
};

// The bytes that an endpoint touches. One that stays touches a single dword, again and again.
std::span<std::byte> bytesOf(RegisterFile& registers, const Endpoint& endpoint, uint32_t size) {
  if (endpoint.stays) {
    size = std::min<uint32_t>(size, sizeof(uint32_t));
  }
  if (endpoint.space == Endpoint::Space::kGds) {
    return gdsBytes(endpoint.address, size);
  }
  if (!endpoint.isRegister) {
    return visibleBytes(endpoint.address, size);
  }
  // Checking the registers of the first and last byte covers those between: address 0x10 with size
  // 8 checks registers 4 and 5. The size must not be zero. The first check also catches addresses
  // so large that the sum in the second would wrap.
  registerAt(registers, endpoint.address / 4);
  registerAt(registers, (endpoint.address + size - 1) / 4);
  return std::as_writable_bytes(std::span(registers)).subspan(endpoint.address, size);
}

// Moves `size` bytes. An end that is shorter than that starts over.
void transfer(std::span<std::byte> to, std::span<const std::byte> from, uint32_t size) {
  // Neither span may be empty, or the loop would not advance. Filling 4096 bytes from one dword
  // gives a stride of 4 and 1024 rounds; two full spans take a single memmove, which allows them
  // to overlap.
  const size_t stride = std::min(to.size(), from.size());
  for (size_t done = 0; done < size; done += stride) {
    std::memmove(&to[done % to.size()], &from[done % from.size()],
                 std::min<size_t>(stride, size - done));
  }
}

}  // namespace

uint32_t& registerAt(RegisterFile& registers, uint64_t number) {
  if (number >= registers.size()) {
    throwFault(FaultKind::kBadAccess, "there is no register 0x%" PRIX64, number);
  }
  return registers[number];
}

void writeData(RegisterFile& registers, const Packet& packet) {
  enum class Destination { kRegister = 0, kMemorySynchronised = 1, kL2 = 2, kGds = 3, kMemory = 5 };
  constexpr Bits kDestination{8, 4};
  constexpr Bits kOneAddress{16};

  // A register number for the register destination and a byte address for the others, which is why
  // only those scale the index by four.
  const uint64_t first = packet.qword(1);
  // With a single address every value goes to the same place, and the last one remains.
  const uint64_t increment = kOneAddress(packet[0]) != 0 ? 0 : 1;
  uint64_t index = 0;
  for (const uint32_t value : packet.from(3)) {
    switch (static_cast<Destination>(kDestination(packet[0]))) {
      case Destination::kRegister:
        registerAt(registers, first + index) = value;
        break;
      case Destination::kGds:
        std::memcpy(gdsBytes(first + 4 * index, sizeof(value)).data(), &value, sizeof(value));
        break;
      case Destination::kMemorySynchronised:
      case Destination::kL2:
      case Destination::kMemory:
        storeDword(first + 4 * index, value);
        break;
      default:
        throwFault(FaultKind::kBadPacket, "there is no destination %u", kDestination(packet[0]));
    }
    index += increment;
  }
}

void dmaData(RegisterFile& registers, const Packet& packet) {
  constexpr Bits kDestination{20, 2};
  constexpr Bits kSource{29, 2};
  constexpr Bits kByteCount{0, 21};
  constexpr Bits kSourceIsRegister{26};
  constexpr Bits kDestinationIsRegister{27};
  constexpr Bits kSourceStays{28};
  constexpr Bits kDestinationStays{29};

  const uint32_t command = packet[5];
  const Endpoint source = {static_cast<Endpoint::Space>(kSource(packet[0])),
                           kSourceIsRegister(command) != 0, kSourceStays(command) != 0,
                           packet.qword(1)};
  const Endpoint destination = {static_cast<Endpoint::Space>(kDestination(packet[0])),
                                kDestinationIsRegister(command) != 0,
                                kDestinationStays(command) != 0, packet.qword(3)};
  if (destination.space == Endpoint::Space::kData) {
    throwFault(FaultKind::kBadPacket, "a DMA transfer has data for its destination");
  }
  const uint32_t size = kByteCount(command);
  // Both bytesOf() and transfer() rely on a size that is not zero.
  if (size == 0) {
    return;
  }
  // Immediate data are the one dword where the address would begin; transfer() repeats it over the
  // whole destination.
  const std::span<const std::byte> from = source.space == Endpoint::Space::kData
                                              ? std::as_bytes(packet.from(1).first(1))
                                              : bytesOf(registers, source, size);
  transfer(bytesOf(registers, destination, size), from, size);
}

}  // namespace qev::host::software_gpu
