// The sets of values that the packet writers take. The numbers are the hardware's, so a value that
// has no name here may be cast; the writers mask it to its field.

#pragma once

#include <cstdint>

namespace qev::gpu {

// Which half of the shader registers a packet is meant for.
enum class ShaderType : uint32_t { kGraphics = 0, kCompute = 1 };

enum class IndexType : uint32_t { k16Bit = 0, k32Bit = 1 };

enum class CachePolicy : uint32_t { kLru = 0, kStream = 1, kBypass = 2 };

// A wait ends when (value & mask) compares with the reference like this.
enum class WaitCompare : uint32_t {
  kAlways = 0,
  kLess = 1,
  kLessOrEqual = 2,
  kEqual = 3,
  kNotEqual = 4,
  kGreaterOrEqual = 5,
  kGreater = 6,
};

// The stage of the command processor that waits. The prefetch parser runs ahead of the other.
enum class WaitEngine : uint32_t { kMicroEngine = 0, kPrefetchParser = 1 };

// A register's address is its number times four.
enum class DmaSource : uint32_t {
  kMemory = 0,
  kGds = 1,
  kData = 2,  // The source argument itself, repeated.
  kMemoryThroughL2 = 3,
  kRegister = 4,
  kRegisterNoIncrement = 12,
};

enum class DmaDestination : uint32_t {
  kMemory = 0,
  kGds = 1,
  kRegister = 4,
  kRegisterNoIncrement = 12,
};

enum class EventType : uint32_t {
  kSampleStreamOutStats1 = 0x01,
  kSampleStreamOutStats2 = 0x02,
  kSampleStreamOutStats3 = 0x03,
  kCacheFlushTimestamp = 0x04,
  kCacheFlush = 0x06,
  kCsPartialFlush = 0x07,
  kVsPartialFlush = 0x0F,
  kPsPartialFlush = 0x10,
  kFlushHsOutput = 0x11,
  kFlushLsOutput = 0x12,
  kCacheFlushAndInvalidateTimestamp = 0x14,
  kZPassDone = 0x15,
  kCacheFlushAndInvalidate = 0x16,
  kPerfCounterStart = 0x17,
  kPerfCounterStop = 0x18,
  kPipelineStatsStart = 0x19,
  kPipelineStatsStop = 0x1A,
  kPerfCounterSample = 0x1B,
  kFlushEsOutput = 0x1C,
  kFlushGsOutput = 0x1D,
  kSamplePipelineStats = 0x1E,
  kStreamOutFlush = 0x1F,
  kSampleStreamOutStats0 = 0x20,
  kResetVertexCount = 0x21,
  kVgtFlush = 0x24,
  kBottomOfPipeTimestamp = 0x28,
  kDbCacheFlushAndInvalidate = 0x2A,
  kFlushAndInvalidateDbMeta = 0x2C,
  kFlushAndInvalidateCbMeta = 0x2E,
  kCsDone = 0x2F,
  kPsDone = 0x30,
  kFlushAndInvalidateCbPixelData = 0x31,
  kPixelPipeStatControl = 0x38,
  kPixelPipeStatDump = 0x39,
};

// What an end-of-pipe packet writes.
enum class DataSelect : uint32_t {
  kNothing = 0,
  kLow32Bits = 1,
  kAll64Bits = 2,
  kGlobalClock = 3,
  kGpuClock = 4,
  kGds = 5,
};

// The counters that DrawCommandBuffer::writeEventWithAddress() samples.
enum class QuerySample : uint32_t {
  kZPass,
  kPipelineStats,
  kStreamOutStats0,
  kStreamOutStats1,
  kStreamOutStats2,
  kStreamOutStats3,
};

enum class OcclusionQueryOp : uint32_t { kClearAndBegin = 0, kEnd = 1, kBeginWithoutClear = 2 };

}  // namespace qev::gpu
