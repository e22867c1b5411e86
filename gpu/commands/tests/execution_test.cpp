// What the writers' packets do when the software GPU executes them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

#include "qev/gpu/buffer.h"
#include "qev/gpu/dispatch_command_buffer.h"
#include "qev/gpu/draw_command_buffer.h"
#include "qev/gpu/driver.h"
#include "qev/gpu/shader_binary_builder.h"
#include "qev/host/gpu.h"
#include "qev/host/kernel.h"

namespace qev::gpu {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Fault = host::GpuFault::Kind;

// A command writer over its own GPU-visible memory, which can submit what it holds. submit()
// returns without waiting and keeps the cursor; run() waits and rewinds, so the buffer can be
// reused.
template <typename Role>
struct GpuCommands : Role {
  explicit GpuCommands(uint32_t bytes = 4096) : memory(bytes) {
    this->init(memory.data(), bytes, nullptr, nullptr);
  }

  uint32_t dwords() const { return static_cast<uint32_t>(this->cursor - this->begin); }

  void store(uint32_t& dword, uint32_t value) {
    this->writeData(gpuAddress(&dword), &value, 1, true);
  }

  void submit() {
    void* const address = this->begin;
    const uint32_t bytes = 4 * dwords();
    ASSERT_EQ(driverSubmitCommandBuffers(1, &address, &bytes, nullptr, nullptr), 0);
  }

  // Executes what was written, and starts over.
  void run() {
    submit();
    ASSERT_TRUE(host::waitUntilGpuIdle());
    // Rewinding before the GPU is idle would let new packets overwrite ones not read yet.
    this->cursor = this->begin;
  }

  host::GpuMemory memory;
};

std::vector<Fault> takeFaults() {
  std::vector<Fault> kinds;
  for (const host::GpuFault& fault : host::takeGpuFaults()) {
    kinds.push_back(fault.kind);
  }
  return kinds;
}

class Execution : public testing::Test {
 protected:
  // A test that provokes faults must take them itself, or it fails here.
  void TearDown() override { EXPECT_THAT(host::takeGpuFaults(), IsEmpty()); }

  uint64_t at(size_t index) const { return gpuAddress(&data[index]); }
  std::vector<uint32_t> first(size_t count) const { return {data.begin(), data.begin() + count}; }

  host::GpuMemory memory{8192};
  std::span<uint32_t> data = memory.as<uint32_t>();
  GpuCommands<DrawCommandBuffer> draw;
  GpuCommands<DispatchCommandBuffer> compute;
};

TEST_F(Execution, FillsAndCopiesAcrossTheChunkEdge) {
  // Six bytes past 0x1FFFFC, 0x200002 in all, so the work crosses the chunk edge and doesn't end
  // on a whole dword. The buffers have 2 bytes more to show whether the end is overrun.
  constexpr uint32_t kBytes = 0x1FFFFC + 6;
  const host::GpuMemory source(kBytes + 2), filled(kBytes + 2), copied(kBytes + 2);
  std::ranges::generate(source.as<uint32_t>(),
                        [next = 0u]() mutable { return next += 0x01010103; });

  draw.fillMemory(gpuAddress(filled.data()), 0x44332211, kBytes, true);
  draw.run();
  compute.copyMemory(gpuAddress(copied.data()), gpuAddress(source.data()), kBytes, true);
  compute.run();

  EXPECT_EQ(std::ranges::count(filled.as<uint32_t>(), 0x44332211), kBytes / 4);
  EXPECT_EQ(filled.as<uint32_t>().back(), 0x2211);
  EXPECT_EQ(std::memcmp(copied.data(), source.data(), kBytes), 0);
  EXPECT_EQ(copied.as<uint16_t>().back(), 0);
}

TEST_F(Execution, MovesDataThroughTheGds) {
  data[20] = 7;
  data[21] = 8;
  // Fills four dwords at GDS byte 256 with 5, and the copy then puts 7 and 8 in the middle: 5, 7,
  // 8, 5. The first offset counts bytes and the next dwords, so 252 and 1 also mean 256. The two
  // later copies read one dword at byte 260 (7) and two at 264 (8, 5).
  draw.fillGds(256, 0, 4, 5);
  draw.copyToGds(256, 1, 2, at(20));
  draw.copyFromGds(at(0), 252, 1, 4);
  draw.writeEventEosGds(EventType::kPsDone, at(4), 260, 1);
  draw.run();
  compute.writeReleaseMemGds(at(5), 264, 2);
  compute.run();
  EXPECT_THAT(first(8), ElementsAre(5, 7, 8, 5, 7, 8, 5, 0));
}

TEST_F(Execution, MovesDataThroughRegisters) {
  draw.setStencilSeparate(11, 12);
  // DMA addresses registers in bytes, hence the 4. The incrementing source reads 11 and 12, the
  // other reads 0xA10C twice; likewise the fixed destination gets 11, then 12, and keeps 12.
  draw.dmaData(DmaDestination::kMemory, at(0), DmaSource::kRegister, 4 * 0xA10C, 8, true);
  draw.dmaData(DmaDestination::kMemory, at(2), DmaSource::kRegisterNoIncrement, 4 * 0xA10C, 8,
               true);
  draw.dmaData(DmaDestination::kRegister, 4 * 0xC100, DmaSource::kMemory, at(0), 8, true);
  draw.dmaData(DmaDestination::kRegisterNoIncrement, 4 * 0xC110, DmaSource::kMemory, at(0), 8,
               true);
  draw.run();
  EXPECT_THAT(first(5), ElementsAre(11, 12, 11, 11, 0));
  EXPECT_EQ(host::readGpuRegister(0xC101), 12);
  EXPECT_EQ(host::readGpuRegister(0xC110), 12);
  EXPECT_EQ(host::readGpuRegister(0xC111), 0);
}

TEST_F(Execution, StoresEveryBlocksCountsLowWordFirst) {
  // The same four values go to each block, so the expected order shows its layout: WD has low then
  // high, CPG has counter 1 ahead of counter 0, and SPI has high before low.
  const uint32_t kRegisters[] = {1, 2, 3, 4};
  for (const uint32_t firstCount : {0xD080, 0xD000, 0xD180}) {  // Of WD, CPG and SPI.
    draw.setUconfigRegRange(firstCount, kRegisters, 4);
  }
  draw.copyWdPerfCounters(0, 2, at(0));
  draw.copyCpgPerfCounters(0, 2, at(4));
  draw.copySpiPerfCountersForSe(1, 0, 2, at(8));
  // Asking for no counters, or for five, writes nothing, so data[12] stays 0.
  draw.copyWdPerfCounters(4, 0, at(12));
  draw.copyWdPerfCounters(0, 5, at(12));
  draw.run();
  EXPECT_THAT(first(13), ElementsAre(1, 2, 3, 4, 3, 4, 1, 2, 2, 1, 4, 3, 0));
  EXPECT_EQ(host::readGpuRegister(0xC200), 0xE0000000);
}

TEST_F(Execution, WritesMoreDataThanOnePacketHolds) {
  std::vector<uint32_t> values(16382);
  std::iota(values.begin(), values.end(), 1);
  const host::GpuMemory target(4 * values.size());
  GpuCommands<DrawCommandBuffer> large(80000);
  large.writeData(gpuAddress(target.data()), values.data(), values.size(), false);
  large.run();
  EXPECT_TRUE(std::ranges::equal(target.as<uint32_t>(), values));
}

TEST_F(Execution, SkipsWhenTheConditionIsZero) {
  data[11] = 1;
  for (const uint32_t condition : {0, 1}) {
    // Five dwords are exactly one store, so a zero condition skips it and nothing after it.
    draw.insertCondExec(at(10 + condition), 5);
    draw.store(data[condition], 9);
  }
  draw.store(data[2], 9);
  draw.run();
  EXPECT_THAT(first(3), ElementsAre(0, 9, 9));
}

TEST_F(Execution, ComesBackFromAPlainIndirectBufferOnly) {
  GpuCommands<DispatchCommandBuffer> called, chained;
  called.store(data[0], 1);
  chained.store(data[2], 1);
  compute.insertIndirectBuffer(gpuAddress(called.begin), called.dwords());
  compute.store(data[1], 1);
  // A chain does not come back, so the store to data[3] is never reached.
  compute.insertChainedIndirectBuffer(gpuAddress(chained.begin), chained.dwords());
  compute.store(data[3], 1);
  compute.run();
  EXPECT_THAT(first(4), ElementsAre(1, 1, 1, 0));
}

TEST_F(Execution, WaitsAtASlotUntilAnotherThreadPublishesIt) {
  GpuCommands<DrawCommandBuffer> content, tail;
  content.store(data[0], 1);
  tail.store(data[1], 2);
  // Each slot stops the GPU until it is published: the first is filled with commands in place, the
  // second becomes a jump to tail.
  uint32_t* filled = draw.insertRewind(content.dwords());
  uint32_t* chained = draw.insertRewind(4);
  draw.submit();
  // Without waiting for the block, the zeros could be read before the GPU got there and prove
  // nothing.
  ASSERT_TRUE(host::waitUntilGpuBlocked());
  EXPECT_THAT(first(2), ElementsAre(0, 0));

  std::thread([&] { draw.fillAndPublishSlot(filled, content.begin, content.dwords()); }).join();
  ASSERT_TRUE(host::waitUntilGpuBlocked());
  EXPECT_THAT(first(2), ElementsAre(1, 0));

  std::thread([&] { draw.chainSlot(chained, gpuAddress(tail.begin), tail.dwords()); }).join();
  ASSERT_TRUE(host::waitUntilGpuIdle());
  EXPECT_THAT(first(2), ElementsAre(1, 2));
}

TEST_F(Execution, PublishesSlotsFromTheGpu) {
  // The slot must be known before it exists: 7 dwords of release, 7 of wait and the rewind's own
  // 2. A wrong sum would set the valid bit elsewhere and leave the GPU waiting, hence the
  // assertion below.
  uint32_t* released = compute.cursor + 7 + 7 + 2;
  compute.releaseMemSetValidBit(EventType::kCsDone, released, 0, CachePolicy::kBypass);
  compute.waitForValidBit(released);
  ASSERT_EQ(compute.insertRewind(0), released);
  uint32_t* written = compute.cursor + 5 + 2;
  compute.writeValidBit(written);
  ASSERT_EQ(compute.insertRewind(0), written);
  compute.store(data[0], 1);
  compute.run();
  EXPECT_EQ(data[0], 1);
}

TEST_F(Execution, WaitsUntilTheMaskedValueCompares) {
  // The reference is 5 and the mask 0xFF. holding must fail the comparison and releasing must pass
  // it; 0x105 counts as 5 once masked.
  const struct {
    WaitCompare function;
    uint32_t holding, releasing;
  } kCases[] = {{WaitCompare::kLess, 5, 4},           {WaitCompare::kLessOrEqual, 6, 5},
                {WaitCompare::kEqual, 4, 0x105},      {WaitCompare::kNotEqual, 0x105, 6},
                {WaitCompare::kGreaterOrEqual, 4, 5}, {WaitCompare::kGreater, 5, 6}};
  for (const auto& [function, holding, releasing] : kCases) {
    SCOPED_TRACE(static_cast<int>(function));
    data[0] = holding;
    draw.cursor = draw.begin;
    draw.waitOnAddress(at(0), 0xFF, WaitCompare::kAlways, 77);
    draw.waitOnAddress(at(0), 0xFF, function, 5);
    draw.submit();
    ASSERT_TRUE(host::waitUntilGpuBlocked());
    // The GPU may be polling this dword from another thread, so a plain write could be a data
    // race.
    std::atomic_ref(data[0]).store(releasing);
    ASSERT_TRUE(host::waitUntilGpuIdle());
  }
}

TEST_F(Execution, WritesAndInterruptsAtTheEndOfThePipe) {
  constexpr auto kDone = EventType::kCsDone;
  constexpr auto kLru = CachePolicy::kLru;
  constexpr uint64_t kValue = 0x200000001;
  const uint32_t before = host::gpuInterruptCount();
  draw.writeEventEop(kDone, 1, at(0), DataSelect::kLow32Bits, kValue, 0, kLru);
  draw.writeEventEosData(kDone, at(4), 3);
  draw.writeEventEop(kDone, 0, at(10), DataSelect::kGpuClock, 0, 0, kLru);
  draw.run();
  compute.writeReleaseMemInterrupt3(kDone, 0, at(2), DataSelect::kAll64Bits, kValue, 0, kLru);
  compute.run();
  // Despite its name, writeReleaseMemInterrupt3 raises no interrupt here, whereas writeReleaseMem
  // below does.
  EXPECT_EQ(host::gpuInterruptCount(), before);

  draw.writeEventEopWithInterrupt(kDone, 0, at(5), DataSelect::kLow32Bits, 4, 0, kLru);
  draw.writeEventEopInterruptOnly(kDone, 0);
  draw.run();
  compute.writeReleaseMem(kDone, 0, at(6), DataSelect::kLow32Bits, 5, 0, kLru);
  compute.writeReleaseMemInterruptOnly(kDone, 0);
  compute.run();
  EXPECT_EQ(host::gpuInterruptCount(), before + 4);
  // kLow32Bits drops the upper half of kValue, leaving data[1] at 0, while kAll64Bits stores 1 and
  // 2.
  EXPECT_THAT(first(8), ElementsAre(1, 0, 1, 2, 3, 4, 5, 0));
  EXPECT_NE(data[10] | data[11], 0);
}

TEST_F(Execution, PassesOverWhatHasNoEffectHere) {
  const std::string longLabel(100'000, 'x');
  GpuCommands<DrawCommandBuffer> large(400'000);
  large.insertInitialState();
  large.insertNop(1);
  large.insertNop(16386);
  large.embedData(longLabel.data(), 3, 6);
  large.pushMarker(longLabel.c_str());
  large.setMarkerWithColor("", 0xFFFFFFFF);
  large.popMarker();
  large.flushAndInvalidateCaches(0x38, 1 << 26, true);
  large.flushStreamOut();
  large.prefetchIntoL2(at(0), 64);
  large.disablePredication();
  large.insertMarkerBlock777();
  // Reached only if each packet above has a length that leads to the next header.
  large.store(data[0], 1);
  large.run();
  EXPECT_EQ(data[0], 1);
}

TEST_F(Execution, ReadsSubmittedBuffersLateAndInOrder) {
  compute.store(data[0], 2);
  {
    // Holds the GPU back, so that changes made after the submission show what is read when.
    const host::GpuPause pause;
    draw.store(data[0], 1);
    draw.store(data[1], 1);
    void* addresses[] = {draw.begin, nullptr, compute.begin};
    uint32_t bytes[] = {4 * draw.dwords(), 0, 4 * compute.dwords()};
    ASSERT_EQ(driverSubmitCommandBuffers(3, addresses, bytes, nullptr, nullptr), 0);
    // The sizes are taken during the call, so clearing them has no effect; the contents are read
    // later, so the patched 3 is what gets stored.
    std::ranges::fill(bytes, 0);
    draw.cursor[-1] = 3;
    EXPECT_FALSE(host::waitUntilGpuIdle(std::chrono::milliseconds(5)));
  }
  ASSERT_TRUE(host::waitUntilGpuIdle());
  EXPECT_THAT(first(2), ElementsAre(2, 3));
}

TEST_F(Execution, RecordsWhatItCannotDoAndGoesOn) {
  uint32_t onTheStack = 0;
  draw.store(onTheStack, 1);
  draw.fillMemory(at(0), 1, kernel::kPageSize + 4, true);
  draw.fillGds(0xFFFC, 0, 2, 1);
  draw.insertPacket8E(0, 0);
  draw.driverState3();
  draw.writeOcclusionQuery(OcclusionQueryOp::kEnd, at(8));
  draw.setNumInstances(2);
  draw.drawIndex(3, 0, 0);
  draw.store(data[1], 1);
  *draw.cursor++ = 0x12345678;  // No header: the rest of the buffer is lost.
  draw.store(data[2], 1);
  draw.run();
  // Faults come in the order of the packets. The occlusion query accounts for two of the bad
  // packets, one for each of its events, and setNumInstances(2) only shows up at the draw.
  EXPECT_THAT(takeFaults(),
              ElementsAre(Fault::kBadAccess, Fault::kBadAccess, Fault::kBadAccess,
                          Fault::kBadPacket, Fault::kBadPacket, Fault::kBadPacket,
                          Fault::kBadPacket, Fault::kUnhandledDraw, Fault::kBadPacket));
  EXPECT_THAT(first(3), ElementsAre(0, 1, 0));
  EXPECT_EQ(onTheStack, 0);
}

// Runs a compute shader that turns element i into 2i + 0.5, in groups of 100 threads. The nine
// user registers are the source buffer (0 to 3), the target (4 to 7) and the 0.5 (8).
class Dispatching : public Execution {
 protected:
  static constexpr uint32_t kElements = 250;  // Half-way through the third group.

  Dispatching() {
    static constexpr auto kCode = std::to_array<uint32_t>({
#include "scale_and_bias.inc"
    });
    constexpr uint32_t kNineUserRegistersAndGroupX = 9 << 1 | 1 << 7;
    static constexpr auto kBinary = buildComputeBinary(
        {{0, 0, 0, kNineUserRegistersAndGroupX}, 100, 1, 1}, kCode, std::array{InputUsageSlot{}});
    ShaderBinaryInfo info;
    parseShaderBinary(&info, kBinary.data());
    std::memcpy(program.data(), info.code, info.codeSize);
    shader = static_cast<const CsStageHeader*>(info.header)->registers;
    shader.program.setAddress(gpuAddress(program.data()));

    std::iota(memory.as<float>().begin(), memory.as<float>().end(), 0.0f);
    // Integers inside the source's 1003 elements: the index at which each of the three groups
    // starts. They must be written after the iota, which fills the same memory.
    std::ranges::copy(std::array{0, 100, 200}, &data[1000]);
    Buffer source, target;
    source.initAsFloatBuffer(at(0), 4, 1003);
    target.initAsFloatBuffer(gpuAddress(output.data()), 4, kElements);
    compute.setCsShader(&shader);
    compute.setBufferInUserData(0, source.words.data());
    compute.setBufferInUserData(4, target.words.data());
    compute.setUserData(8, std::bit_cast<uint32_t>(0.5f));
  }

  void expectComputed(uint32_t count) const {
    // Three groups make 300 threads, and the output has room for 300 floats, so stores dropped
    // from element 250 on are seen as zeros.
    for (uint32_t i = 0; i < 300; ++i) {
      ASSERT_EQ(output.as<float>()[i], i < count ? 2.0f * i + 0.5f : 0.0f) << i;
    }
  }

  host::GpuMemory program{256};
  host::GpuMemory output{1200};
  CsStageRegisters shader;
};

TEST_F(Dispatching, RunsEveryThreadAndDropsStoresBeyondTheBuffer) {
  compute.dispatch(3, 1, 1);
  compute.run();
  expectComputed(kElements);
}

TEST_F(Dispatching, ReadsIndirectDimensionsWhenItGetsThere) {
  const uint32_t kOneGroup[] = {1, 1, 1};
  // The dimensions are written by the GPU just before use, so reading them while the packet is
  // being built would give the wrong ones.
  compute.writeData(at(1500), kOneGroup, 3, true);
  compute.dispatchIndirect(at(1500));
  compute.run();
  expectComputed(100);

  draw.store(data[1500], 2);
  draw.setIndirectArgsBase(ShaderType::kCompute, at(1000));
  // An offset in bytes from the base: 1000 + 500 leads to data[1500], now 2, hence 200 elements.
  draw.dispatchIndirect(4 * 500);
  draw.run();
  expectComputed(200);
}

TEST_F(Dispatching, AnUnknownInstructionIsAFault) {
  // Patches the copy that the GPU runs; the fault comes before any result is stored.
  program.as<uint32_t>()[0] = 0xBF820000;  // s_branch
  compute.dispatch(3, 1, 1);
  compute.run();
  EXPECT_THAT(takeFaults(), ElementsAre(Fault::kBadInstruction));
  expectComputed(0);
}

}  // namespace
}  // namespace qev::gpu
