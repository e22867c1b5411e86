// Checks a table of packet writers against the dwords that each must write.
//
//   using Role = DrawCommandBuffer;
//   checkWriters({
//       WRITER(setNumInstances(3), 0xC0002F00, 3),
//       WRITER(setContextReg(0xA001, 7), 0xC0016900, 1, 7).unchecked(),
//   });

#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "both_modes.h"
#include "qev/gpu/dispatch_command_buffer.h"
#include "qev/host/gpu.h"

namespace qev::gpu::test {

// What the buffer holds beforehand. In a row, it stands for a dword that must stay untouched.
inline constexpr uint32_t kPoison = 0xDEADBEEF;

// Every byte differs and the low bits are set, so that each mask of an address shows.
inline constexpr uint64_t kAddress = 0xFEDCBA9876543217;
inline constexpr uint32_t kOnes = 0xFFFFFFFF;

inline constexpr uint32_t kValues[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                       23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33};

inline uint32_t byMode(uint32_t base, uint32_t enhanced) {
  return runsInEnhancedMode() ? enhanced : base;
}

// A buffer over poisoned memory, whose callback refuses and notes what it was asked for.
template <typename Role>
struct PoisonedBuffer : Role {
  explicit PoisonedBuffer(uint32_t roomDwords = 1024) : Role{}, memory(roomDwords + 64, kPoison) {
    uint32_t* start = memory.data() + (-gpuAddress(memory.data()) % 64) / 4;
    this->init(start, 4 * roomDwords, noteRequest, &requests);
  }

  static bool noteRequest(CommandBuffer*, uint32_t dwords, void* requests) {
    static_cast<std::vector<uint32_t>*>(requests)->push_back(dwords);
    return false;
  }

  std::vector<uint32_t> written() const { return {this->begin, this->cursor}; }

  bool untouchedBehindCursor() const {
    const uint32_t* const first = this->cursor;
    return std::vector(first, memory.data() + memory.size()) ==
           std::vector(memory.data() + memory.size() - first, kPoison);
  }

  std::vector<uint32_t> memory;
  std::vector<uint32_t> requests;
};

// The lengths of the packets, found by their headers alone.
std::vector<uint32_t> packetLengths(const std::vector<uint32_t>& dwords, bool computeQueue);

struct Expectation {
  const char* name;
  std::vector<uint32_t> dwords;
  uint32_t length = dwords.size();
  uint32_t reserved = length;
  const char* driverCall = nullptr;
  std::vector<uint64_t> driverArguments = {};
};

template <typename Role>
struct WriterRow {
  // The writer stores without asking for room.
  WriterRow& unchecked() { return reserves(0); }

  WriterRow& reserves(uint32_t dwords) {
    expected.reserved = dwords;
    return *this;
  }

  // The listed dwords are only the first of these.
  WriterRow& ofLength(uint32_t dwords) {
    expected.length = dwords;
    return reserves(dwords);
  }

  // The writer makes this unmodelled call to the driver, with these arguments after the length.
  WriterRow& calls(const char* operation, std::initializer_list<uint64_t> arguments = {}) {
    expected.driverCall = operation;
    expected.driverArguments = arguments;
    return *this;
  }

  void (*write)(Role&);
  Expectation expected;
};

#define WRITER(call, ...) \
  (WriterRow<Role>{[](Role& buffer) { buffer.call; }, {#call, {__VA_ARGS__}}})

// Compares the dwords and the driver calls, and follows the headers exactly to the end.
void expectWritten(const Expectation& expected, std::vector<uint32_t> written, bool computeQueue);

// The reservation must suffice. With one dword less, the writer must ask for it and change nothing.
template <typename Role>
void checkWriters(std::initializer_list<WriterRow<Role>> rows) {
  for (const auto& [write, expected] : rows) {
    SCOPED_TRACE(expected.name);
    PoisonedBuffer<Role> enough(expected.reserved);
    host::takeUnmodelledDriverCalls();  // Those of earlier tests.
    write(enough);
    expectWritten(expected, enough.written(), std::is_same_v<Role, DispatchCommandBuffer>);
    EXPECT_TRUE(enough.untouchedBehindCursor());
    EXPECT_TRUE(enough.requests.empty());

    if (expected.reserved != 0) {
      PoisonedBuffer<Role> tooSmall(expected.reserved - 1);
      write(tooSmall);
      EXPECT_EQ(tooSmall.requests, std::vector{expected.reserved});
      EXPECT_EQ(tooSmall.cursor, tooSmall.begin);
      EXPECT_EQ(tooSmall.flags, 0);
      EXPECT_TRUE(tooSmall.untouchedBehindCursor());
    }
  }
}

}  // namespace qev::gpu::test
