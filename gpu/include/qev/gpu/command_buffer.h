// A window of the caller's memory that fills with GPU packets, front to back. Use it through one of
// its three roles: DrawCommandBuffer, ConstantCommandBuffer or DispatchCommandBuffer.
//
//   DrawCommandBuffer commands = {};
//   commands.init(memory, bytes, nullptr, nullptr);
//   commands.fillMemory(gpuAddress(pixels), 0, pixelBytes, true);
//   ... submit [commands.begin, commands.cursor) ...
//
// Every writer first reserves the dwords it needs. When they do not fit, the out-of-space callback
// may make room; if it refuses, the writer does nothing, and that is the only way it fails. Writers
// marked "unchecked" skip this: call reserve() before them.
//
// One thread at a time may use a buffer. Nothing is allocated, freed or locked.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>

#include "qev/gpu/packets.h"

namespace qev::gpu {

// The CPU and the GPU share one address space.
inline uint64_t gpuAddress(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

// How the packets that all roles share differ from one engine to the next.
struct RoleTraits {
  uint32_t filler;  // The NOP of one dword.
  uint32_t maxNopDwords;
  ShaderType shaderType;
  packets::Opcode indirectBuffer;
  bool insertChains;  // Whether insertIndirectBuffer() jumps rather than calls.
  bool slotChains;    // The same for chainSlot().
};

struct CommandBuffer {
  // Returns true once the cursor has at least `dwordsNeeded` of room. It may move the whole window.
  using OutOfSpaceCallback = bool (*)(CommandBuffer* buffer, uint32_t dwordsNeeded, void* userData);

  static constexpr uint8_t kFlagPredication = 1 << 0;

  // What insertRewind() returns when it gets no room: all ones, not null.
  static uint32_t* refusedSlot() { return reinterpret_cast<uint32_t*>(~uintptr_t{0}); }

  // The default callback. With it a full buffer simply stops taking packets.
  static bool refuseSpace(CommandBuffer* buffer, uint32_t dwordsNeeded, void* userData);

  // `memory` is dword-aligned and stays the caller's. `callback` may be null.
  void init(void* memory, uint32_t sizeInBytes, OutOfSpaceCallback callback, void* callbackData);

  uint32_t room() const { return static_cast<uint32_t>(end - cursor); }

  // Whether `dwords` can now be written at the cursor, which the callback may have moved.
  bool reserve(uint64_t dwords) {
    if (dwords <= room()) [[likely]] {
      return true;
    }
    return requestSpace(dwords);
  }

  // The GPU skips the next `dwordsToSkip` (at most 16,383) when the dword at `address` is zero.
  void insertCondExec(uint64_t address, uint32_t dwordsToSkip);

  // Let the GPU into a slot that insertRewind() returned. Any thread may call these, also while
  // the GPU waits there.
  static void publishSlot(uint32_t* slot);
  static void fillAndPublishSlot(uint32_t* slot, const uint32_t* packets, uint32_t dwords);

  uint32_t* begin;
  uint32_t* end;
  uint32_t* cursor;
  OutOfSpaceCallback outOfSpace;
  void* userData;
  uint8_t flags;
  uint64_t reserved0;
  uint32_t sizeInDwords;  // As given to init(), for callbacks that recycle the window.
  uint32_t reserved1;

 protected:
  using Dwords = std::span<const uint32_t>;

  // Stores packets and runs of dwords at the cursor, unchecked.
  template <class... Pieces>
  void emit(const Pieces&... pieces) {
    uint32_t* next = cursor;
    ((next = store(next, pieces)), ...);
    cursor = next;
  }

  // Reserves room for all the pieces together, then emits them.
  template <class... Pieces>
  void write(const Pieces&... pieces) {
    if ((pieces.size() + ...) <= room()) [[likely]] {
      emit(pieces...);
    } else {
      writeAfterRequest(pieces...);
    }
  }

  // Has the driver fill `dwords`. They are kept only if it succeeds.
  template <class... Parameters, class... Arguments>
  void writeThroughDriver(uint64_t dwords, int32_t (*operation)(uint32_t*, uint32_t, Parameters...),
                          Arguments... arguments) {
    if (reserve(dwords) && operation(cursor, static_cast<uint32_t>(dwords), arguments...) == 0) {
      cursor += dwords;
    }
  }

  // The shared packets, which RoleCommandBuffer offers with its role filled in.
  void writeNop(const RoleTraits& role, uint32_t dwords);
  void* writeEmbeddedBlock(const RoleTraits& role, uint64_t dwords, uint32_t log2Alignment);
  void* writeEmbeddedCopy(const RoleTraits& role, Dwords data, uint32_t log2Alignment);
  uint32_t* writeRewind(const RoleTraits& role, uint32_t dwords);
  static packets::Packet<4> indirectBufferPacket(const RoleTraits& role, uint64_t address,
                                                 uint32_t dwords, bool chained);

  // WRITE_DATA with the given control dword; several packets if one cannot hold the data.
  void writeDataPackets(uint32_t control, uint64_t dst, Dwords data);

 private:
  // Asks the callback for room. The slow paths are out of line, so that a writer's usual path
  // neither saves registers nor keeps its packet in memory for a call that it seldom makes.
  [[gnu::cold]] bool requestSpace(uint64_t dwords);

  template <class... Pieces>
  [[gnu::cold, gnu::noinline]] void writeAfterRequest(Pieces... pieces) {
    if (requestSpace((pieces.size() + ...))) {
      emit(pieces...);
    }
  }

  template <size_t kDwords>
  static uint32_t* store(uint32_t* next, const packets::Packet<kDwords>& packet) {
    for (size_t i = 0; i < kDwords; ++i) {
      next[i] = packet[i];
    }
    return next + kDwords;
  }

  static uint32_t* store(uint32_t* next, Dwords dwords) {
    if (!dwords.empty()) {
      std::memcpy(next, dwords.data(), dwords.size_bytes());
    }
    return next + dwords.size();
  }
};

static_assert(sizeof(CommandBuffer) == 64);
static_assert(offsetof(CommandBuffer, flags) == 40 && offsetof(CommandBuffer, sizeInDwords) == 56);

// Adds to `Base` the writers that every role has but encodes in its own way.
template <class Base, const RoleTraits& kRole>
class RoleCommandBuffer : public Base {
 public:
  // Skips `dwords`, writing only headers. More than one packet can span becomes several.
  void insertNop(uint32_t dwords) { this->writeNop(kRole, dwords); }

  // Returns a block inside the buffer, for the caller to fill and the GPU to skip, or null. With
  // its padding it must fit one NOP, just under 64 KiB. `log2Alignment` is 0 to 15.
  void* allocateEmbeddedData(uint32_t bytes, uint32_t log2Alignment) {
    return this->writeEmbeddedBlock(kRole, (uint64_t{bytes} + 3) / 4, log2Alignment);
  }

  // Returns a slot of `dwords` to be filled later, or refusedSlot(). The GPU stops in front of it
  // until it is published.
  uint32_t* insertRewind(uint32_t dwords) { return this->writeRewind(kRole, dwords); }

  // Fills a slot of four dwords with a reference to another buffer, and publishes it.
  static void chainSlot(uint32_t* slot, uint64_t address, uint32_t sizeInDwords) {
    const auto packet = Base::indirectBufferPacket(kRole, address, sizeInDwords, kRole.slotChains);
    Base::fillAndPublishSlot(slot, packet.data(), packet.size());
  }

  // Runs another buffer of at most 0xFFFFF dwords. The draw engine does not come back from it.
  void insertIndirectBuffer(uint64_t address, uint32_t sizeInDwords) {
    this->write(Base::indirectBufferPacket(kRole, address, sizeInDwords, kRole.insertChains));
  }
};

}  // namespace qev::gpu
