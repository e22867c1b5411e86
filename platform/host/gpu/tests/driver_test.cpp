// The driver's bookkeeping, and the packets that none of our writers produce.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "qev/host/gpu.h"
#include "qev/host/kernel.h"
#include "qev/platform/gpu_driver.h"
#include "qev/platform/gpu_registration.h"

namespace qev::host {
namespace {

using namespace gpu_driver;
using namespace gpu_registration;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

class RawPackets : public testing::Test {
 protected:
  // Only the submitted bytes are executed, not what a longer list left behind them. Waiting first
  // makes the faults complete, and taking them leaves none for the next run.
  std::vector<GpuFault> run(const std::vector<uint32_t>& dwords) {
    std::ranges::copy(dwords, commands.as<uint32_t>().begin());
    void* const address = commands.data();
    const uint32_t bytes = 4 * dwords.size();
    EXPECT_EQ(driverSubmitCommandBuffers(1, &address, &bytes, nullptr, nullptr), 0);
    EXPECT_TRUE(waitUntilGpuIdle());
    return takeGpuFaults();
  }

  // Declared first because the span and both address halves are computed from it. Packets must
  // stay below its last 16 bytes.
  GpuMemory commands{4096};
  // The last dwords of the buffer serve as data.
  std::span<uint32_t> data = commands.as<uint32_t>().last(4);
  const uint32_t low = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.data()));
  const uint32_t high = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data.data()) >> 32);
};

TEST_F(RawPackets, WriteDataReachesEachDestination) {
  // clang-format off
  EXPECT_THAT(run({0xC0043700, 0x00000, 0xC100, 0, 1, 2,
                   0xC0043700, 0x10000, 0xC110, 0, 3, 4,
                   0xC0033700, 0x00100, low, high, 5,
                   0xC0043700, 0x00300, 64, 0, 6, 7,
                   0xC0055000, 0x20000000, 64, 0, low + 4, high, 8}),
              IsEmpty());
  // clang-format on
  EXPECT_EQ(readGpuRegister(0xC101), 2);
  // With 0x10000 set the address stays put, so 4 replaces 3 in this register. Without it, 1 and 2
  // went to 0xC100 and 0xC101.
  EXPECT_EQ(readGpuRegister(0xC110), 4);
  // The 5 was written to memory directly. 6 and 7 went to offset 64 of destination 3, from where
  // the last packet copied eight bytes to low + 4.
  EXPECT_THAT(data, ElementsAre(5, 6, 7, 0));
}

TEST_F(RawPackets, IndexStateLandsInItsRegisters) {
  // The base address arrives low word first, but the low word 2 lands in 0xA1FA and the high word
  // 3 in 0xA1F9, the register before it.
  EXPECT_THAT(run({0xC0002A00, 1, 0xC0012600, 2, 3, 0xC0001300, 4, 0xC0002F00, 5}), IsEmpty());
  EXPECT_THAT((std::array{readGpuRegister(0xC243), readGpuRegister(0xA1FA), readGpuRegister(0xA1F9),
                          readGpuRegister(0xA29E), readGpuRegister(0xC24D)}),
              ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(RawPackets, MalformedOnesAreFaults) {
  // The data starts 16 bytes before the end of the 4096, so this is the low address word of the
  // command buffer itself.
  const uint32_t self = low - (4096 - 16);
  // A header's count is the packet's length less two: 0xC0021000 announces four dwords where two
  // are submitted. The skip covers two dwords with only one left. Each case must give exactly one
  // fault, with none following from the same packet.
  const std::pair<const char*, std::vector<uint32_t>> kCases[] = {
      {"longer than its buffer", {0xC0021000, 0}},
      {"too short for its fields", {0xC0003C00, 3}},
      {"a register beyond the file", {0xC0027900, 0x3FFF, 0, 0}},
      {"no such compare function", {0xC0053C00, 7, 0, 0, 0, 0, 10}},
      {"no such destination", {0xC0033700, 0x400, low, high, 0}},
      {"an unaligned label", {0xC0054902, 0, 0x40000000, low + 4, high, 0, 0}},
      {"a skip beyond the buffer", {0xC0032200, low, high, 0, 2, 0x80000000}},
      {"a buffer that calls itself", {0xC0023F00, self, high, 0x1800004}},
      {"a buffer that is not visible", {0xC0023F00, 16, 0, 0x1800004}},
      {"a dispatch without threads", {0xC0031502, 1, 1, 1, 1}},
      {"predication", {0xC0012000, low, 0x10000}},
  };
  for (const auto& [what, dwords] : kCases) {
    EXPECT_THAT(run(dwords), SizeIs(1)) << what;
  }
}

TEST(Submission, IsCheckedAndRecorded) {
  GpuMemory memory(16);
  // Each 0x80000000 is a filler packet of one dword, so the submission accepted below executes
  // without a fault.
  std::ranges::fill(memory.as<uint32_t>(), 0x80000000);
  void* const address = memory.data();
  void* const none = nullptr;
  const uint32_t sizes[] = {0, 8, 6, 0x400000};
  // The first four calls are refused for a count of zero, a null address, six bytes, which are no
  // whole number of dwords, and a size of 0x400000 bytes.
  for (const int32_t result : {driverSubmitCommandBuffers(0, &address, &sizes[1], nullptr, nullptr),
                               driverSubmitCommandBuffers(1, &none, &sizes[1], nullptr, nullptr),
                               driverSubmitCommandBuffers(1, &address, &sizes[2], nullptr, nullptr),
                               driverSubmitCommandBuffers(1, &address, &sizes[3], nullptr, nullptr),
                               driverSubmitCommandBuffers(1, &address, sizes, &none, nullptr),
                               driverSubmitCommandBuffers(1, &address, sizes, &none, &sizes[1])}) {
    EXPECT_EQ(result, GPU_DRIVER_ERROR_INVALID_ARGUMENT);
  }

  // A null constant buffer is accepted when its size is zero, and is recorded as an empty entry
  // rather than left out.
  ASSERT_EQ(driverSubmitCommandBuffersExtendedWithArgument(9, 1, &address, &sizes[1], &none, sizes,
                                                           1, 2, 3, 4),
            0);
  ASSERT_TRUE(waitUntilGpuIdle());
  const GpuSubmission last = lastGpuSubmission();
  EXPECT_THAT(last.drawBuffers,
              ElementsAre(GpuSubmission::Buffer{reinterpret_cast<uintptr_t>(address), 8}));
  EXPECT_THAT(last.constantBuffers, ElementsAre(GpuSubmission::Buffer{}));
  EXPECT_EQ(last.argument, 9);
  EXPECT_THAT(last.flip.value(), ElementsAre(1, 2, 3, 4));
  EXPECT_THAT(takeGpuFaults(), IsEmpty());
}

TEST(DriverPackets, NeverPassTheReservedSpace) {
  // The sevens reveal a write behind the four dwords that each call is given.
  std::vector<uint32_t> space(8, 7);
  EXPECT_EQ(driverWriteDispatch(space.data(), 4, 1, 1, 1, 0), GPU_DRIVER_ERROR_INVALID_ARGUMENT);
  // The text takes 13 bytes with its terminating null, but four dwords less one for the header
  // leave 12.
  EXPECT_EQ(driverWriteMarker(space.data(), 4, "twelve bytes"), GPU_DRIVER_ERROR_INVALID_ARGUMENT);
  EXPECT_EQ(driverWriteInitialState(space.data(), 4), 0);
  EXPECT_THAT(std::span(space).last(4), testing::Each(7));
}

TEST(HardwareLayout, TranslatesUnitsAndMasksAlike) {
  for (uint32_t engine = 0; engine < 4; ++engine) {
    uint32_t all = 0;
    for (uint32_t unit = 0; unit < 9; ++unit) {
      const uint32_t instance = driverMapComputeUnit(engine, unit) & 0xFF;
      EXPECT_NE(instance, unit);
      EXPECT_EQ(driverMapComputeUnitMask(engine, 1 << unit), 1 << instance);
      all |= 1 << instance;
    }
    // Nine units fill nine of ten instances, and the one left out has the engine's own number. For
    // engine 3, units 0 to 8 give 4 to 9 and then 0 to 2.
    EXPECT_EQ(all, 0x3FF & ~(1 << engine));
    EXPECT_EQ(driverMapComputeUnitMask(engine, 0x1FF), all);
  }
  EXPECT_EQ(driverMapTcaInstance(0) & 0xFF, 1);
}

TEST(Registration, KeepsResourcesUntilTheirOwnerGoes) {
  const int resource = 0;
  uint32_t first = 0;
  uint32_t second = 0;
  ASSERT_EQ(driverRegisterOwner(&first, "first", 1), 0);
  ASSERT_EQ(driverRegisterOwner(&second, "second", 1), 0);
  ASSERT_EQ(driverRegisterResource(nullptr, second, &resource, 4, "thing", 3, 0), 0);
  // This removes the owner along with its resources: its handle is unknown afterwards, and only
  // the second owner is still listed.
  ASSERT_EQ(driverUnregisterOwnerResources(first), 0);
  EXPECT_EQ(driverRegisterResource(nullptr, first, &resource, 4, "late", 3, 0),
            GPU_REGISTRATION_ERROR_UNKNOWN_OWNER);

  const std::vector<GpuResourceOwner> owners = registeredGpuOwners();
  ASSERT_THAT(owners, SizeIs(1));
  EXPECT_EQ(owners[0].name, "second");
  EXPECT_THAT(owners[0].resources, ElementsAre(testing::FieldsAre("thing", &resource, 4, 3)));
}

}  // namespace
}  // namespace qev::host
