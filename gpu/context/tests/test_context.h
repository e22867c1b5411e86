// A context with memory of its own, stage headers made to order, and a reader for what is recorded.

#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "qev/gpu/graphics_context.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"

namespace qev::gpu {

using Words = std::vector<uint32_t>;
using Slots = std::vector<InputUsageSlot>;

// Takes the register before the API slot, the reverse of the order in the record. Each number is
// cut to eight bits.
constexpr InputUsageSlot use(UsageType type, uint32_t reg, uint32_t apiSlot = 0,
                             uint32_t flags = 0) {
  return {static_cast<uint8_t>(type), static_cast<uint8_t>(apiSlot), static_cast<uint8_t>(reg),
          static_cast<uint8_t>(flags)};
}

// A header with its slots behind it, and room for its other tables.
template <typename Header>
struct TestShader {
  explicit TestShader(const Slots& slots = {}) {
    StageHeaderCommon::NumInputUsageSlots::set(header.common.sizeAndSlots, slots.size());
    for (const InputUsageSlot& slot : slots) {
      append(slot);
    }
  }

  // Copies the record's bytes to the end of the tables without padding or alignment, so the order
  // of calls is the order in memory. Records must be trivially copyable and together fit the 1,100
  // bytes.
  template <typename Record>
  void append(const Record& record) {
    std::memcpy(&tables[tableBytes], &record, sizeof(record));
    tableBytes += sizeof(record);
  }

  // The tables must stay the next member: a byte array needs no alignment, so it starts right
  // where the header ends.
  Header header = {};
  std::array<std::byte, 1100> tables = {};
  size_t tableBytes = 0;
};

// Its words count up from `first`.
template <typename Descriptor>
Descriptor numbered(uint32_t first) {
  Descriptor descriptor;
  for (uint32_t& word : descriptor.words) {
    word = first++;
  }
  return descriptor;
}

template <typename Descriptor>
Words wordsOf(const Descriptor& descriptor) {
  return {descriptor.words.begin(), descriptor.words.end()};
}

inline uint32_t* dwordsAt(uint32_t low, uint32_t high) {
  // `high` is widened first, because shifting a 32-bit value by 32 is undefined. Low 0x1000 and
  // high 2 give 0x200001000.
  return reinterpret_cast<uint32_t*>(low | uint64_t{high} << 32);
}

// Splits a run of dwords into its packets, each with its header.
inline std::vector<Words> packetsOf(const uint32_t* first, const uint32_t* last) {
  std::vector<Words> packets;
  while (first < last) {
    // Bits 16-29 hold the body's dwords less one, so a count of 1 means 3 dwords with the header.
    // 0x80000000 stands alone; by the formula it would swallow the next header. The run must end
    // on a packet boundary, since the copy does not stop at `last`.
    const uint32_t dwords = *first == 0x80000000 ? 1 : (*first >> 16 & 0x3FFF) + 2;
    packets.emplace_back(first, first + dwords);
    first += dwords;
  }
  return packets;
}

inline Words opcodesOf(const std::vector<Words>& packets) {
  Words opcodes;
  for (const Words& packet : packets) {
    opcodes.push_back(packet[0] >> 8 & 0xFF);
  }
  return opcodes;
}

// What `write` puts into a plain draw buffer.
template <typename Write>
std::vector<Words> writtenBy(Write write) {
  // Room for 1,024 dwords, passed to init() in bytes. The packets are copied out before this
  // memory goes away.
  Words memory(1024);
  DrawCommandBuffer commands = {};
  commands.init(memory.data(), 4 * memory.size(), nullptr, nullptr);
  write(commands);
  return packetsOf(commands.begin, commands.cursor);
}

class ContextTest : public testing::Test {
 protected:
  static constexpr uint32_t kRingEntries = 16;
  static constexpr uint32_t kBytes = 64 * 1024;

  ContextTest() {
    start(kBytes, kBytes);
    host::takeUnmodelledDriverCalls();
  }

  void TearDown() override { EXPECT_THAT(host::takeGpuFaults(), testing::IsEmpty()); }

  // A test may call this again for smaller buffers, but neither size may exceed kBytes, which is
  // all the memory behind them. Forgetting comes last, so that packets written by init() are not
  // taken for the test's own.
  void start(uint32_t drawBytes, uint32_t constantBytes) {
    context.init(heap.data(), kRingEntries, drawMemory.data(), drawBytes, constantMemory.data(),
                 constantBytes);
    engine.prefetchShaders = false;
    forgetPackets();
  }

  void reset() {
    context.reset();
    forgetPackets();
  }

  // The packets since the last call.
  std::vector<Words> takeDrawPackets() {
    // Returns the run from the old mark to the cursor and moves the mark there, so a second call
    // with nothing recorded between gives no packets. Both ends must lie in the same run of
    // memory, which is why start() and reset() renew the marks.
    return packetsOf(std::exchange(drawSeen_, context.cursor), context.cursor);
  }
  std::vector<Words> takeConstantPackets() {
    const uint32_t* cursor = context.constantBuffer.cursor;
    return packetsOf(std::exchange(constantSeen_, cursor), cursor);
  }
  void forgetPackets() {
    drawSeen_ = context.cursor;
    constantSeen_ = context.constantBuffer.cursor;
  }

  void bind(const TestShader<PsStageHeader>& ps) {
    engine.setPixelShader(&ps.header, engine.prepareLayout(ShaderStage::kPixel, &ps.header));
  }
  void bind(const TestShader<VsStageHeader>& vs) {
    engine.setVertexShader(&vs.header, 0, nullptr,
                           engine.prepareLayout(ShaderStage::kVertex, &vs.header));
  }

  // Everything around a draw, without the draw.
  void commit() {
    engine.preDraw();
    engine.postDraw();
  }

  // A failed ASSERT leaves only this function, not the calling test. Registers are worth reading
  // only after the wait, when the submitted work is done.
  void run() {
    ASSERT_EQ(context.submit(), 0);
    ASSERT_TRUE(host::waitUntilGpuIdle());
  }

  // As the GPU has them after run().
  static Words userData(ShaderStage stage, uint32_t first, uint32_t count) {
    Words values;
    for (uint32_t i = 0; i < count; ++i) {
      values.push_back(host::readGpuRegister(getUserDataRegister(stage, first + i)));
    }
    return values;
  }
  // An address takes two consecutive registers, the low half first.
  static uint32_t* userPointer(ShaderStage stage, uint32_t first) {
    const Words halves = userData(stage, first, 2);
    return dwordsAt(halves[0], halves[1]);
  }

  // The memory is declared before the context, so it is built first and outlives it.
  host::GpuMemory heap{ConstantUpdateEngine::computeHeapSize(kRingEntries)};
  host::GpuMemory drawMemory{kBytes};
  host::GpuMemory constantMemory{kBytes};
  GraphicsContext context{};
  ConstantUpdateEngine& engine = context.engine;

 private:
  const uint32_t* drawSeen_ = nullptr;
  const uint32_t* constantSeen_ = nullptr;
};

}  // namespace qev::gpu
