// The GPU driver module, libQevTavDriver: submission, compute queues, the hardware's layout, and
// the packets that only the driver knows how to write. Every call may come from any thread.

#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/kernel.h"

namespace qev::inline platform::gpu_driver {

inline constexpr int32_t GPU_DRIVER_ERROR_INVALID_ARGUMENT = 0x80D11000;
inline constexpr int32_t GPU_DRIVER_ERROR_QUEUE_IN_USE = 0x80D17001;

// Submission. Entry i of the draw arrays runs beside entry i of the constant arrays, which may both
// be null. The arrays are copied during the call, but the buffers are read later: leave them alone
// until the GPU is done. A buffer holds whole dwords, at most kMaxSubmittedBytes.

inline constexpr uint32_t kMaxSubmittedBytes = 0x3FFFFC;

QEV_EXPORT int32_t driverSubmitCommandBuffers(uint32_t count, void* const drawAddresses[],
                                              const uint32_t drawBytes[],
                                              void* const constantAddresses[],
                                              const uint32_t constantBytes[]);
QEV_EXPORT int32_t driverSubmitCommandBuffersWithArgument(uint64_t argument, uint32_t count,
                                                          void* const drawAddresses[],
                                                          const uint32_t drawBytes[],
                                                          void* const constantAddresses[],
                                                          const uint32_t constantBytes[]);
QEV_EXPORT int32_t driverSubmitCommandBuffersVariant(uint32_t count, void* const drawAddresses[],
                                                     const uint32_t drawBytes[],
                                                     void* const constantAddresses[],
                                                     const uint32_t constantBytes[]);
// The extended forms also flip the display, as their last four arguments say.
QEV_EXPORT int32_t driverSubmitCommandBuffersExtended(uint32_t count, void* const drawAddresses[],
                                                      const uint32_t drawBytes[],
                                                      void* const constantAddresses[],
                                                      const uint32_t constantBytes[],
                                                      uint32_t flip0, uint32_t flip1,
                                                      uint32_t flip2, uint64_t flip3);
QEV_EXPORT int32_t driverSubmitCommandBuffersExtendedWithArgument(
    uint64_t argument, uint32_t count, void* const drawAddresses[], const uint32_t drawBytes[],
    void* const constantAddresses[], const uint32_t constantBytes[], uint32_t flip0, uint32_t flip1,
    uint32_t flip2, uint64_t flip3);

// Pushes the CPU's writes to a deferred slot out to where the GPU sees them.
QEV_EXPORT int32_t driverSlotBarrier();

// Compute queues.

inline constexpr uint32_t kComputePipeCount = 7;
inline constexpr uint32_t kQueuesPerComputePipe = 8;

// Returns the queue's handle, or a negative error. The ring's size is a power of two, and the GPU
// keeps *readPointer at the dword offset that it will read next.
QEV_EXPORT int32_t driverMapComputeQueue(uint32_t pipe, uint32_t queue, void* ringBase,
                                         uint32_t ringSizeInDwords, uint32_t* readPointer);
QEV_EXPORT int32_t driverMapComputeQueueWithArgument(uint32_t pipe, uint32_t queue, void* ringBase,
                                                     uint32_t ringSizeInDwords,
                                                     uint32_t* readPointer, uint32_t argument);
QEV_EXPORT void driverUnmapComputeQueue(uint32_t queue);
// Tells the GPU that the ring holds packets up to the offset.
QEV_EXPORT void driverDingDoorbell(uint32_t queue, uint32_t writeOffsetInDwords);
// Has the pipe's end-of-pipe interrupts delivered to a kernel event queue.
QEV_EXPORT int32_t driverAddComputeQueueEvent(kernel::EventQueueHandle eventQueue, uint32_t pipe,
                                              uint64_t userData);

// The hardware's layout.

QEV_EXPORT uint32_t driverGetTcaInstanceCount();
// Not zero when this process may program and read the performance counters.
QEV_EXPORT int32_t driverArePerfCountersAvailable();
// The low byte of the result is the hardware's index for the unit.
QEV_EXPORT uint32_t driverMapComputeUnit(uint32_t shaderEngine, uint32_t computeUnit);
QEV_EXPORT uint32_t driverMapTcaInstance(uint32_t index);
QEV_EXPORT uint16_t driverMapComputeUnitMask(uint32_t shaderEngine, uint16_t logicalMask);

// What driverGetInfo() writes. Kinds 7 and 8 translate a counter identifier into `first`.
struct DriverInfo {
  uint32_t argument;
  uint16_t first;
  uint16_t second;
};
static_assert(sizeof(DriverInfo) == 8);

// `kind` is 6, 7 or 8.
QEV_EXPORT int32_t driverGetInfo(uint32_t kind, uint32_t argument, DriverInfo* out);

// Packets. Each call fills exactly `dwords` dwords at `dst` and returns 0; after any other result
// the space holds nothing usable. Bit 0 of `flags` predicates the packet, and the caller's modifier
// starts at bit 29 for a draw and at bit 3 for a dispatch.

inline constexpr uint32_t kIndexSourceBuffer = 1;
inline constexpr uint32_t kIndexSourceInline = 2;

QEV_EXPORT int32_t driverWriteIndexedDraw(uint32_t* dst, uint32_t dwords, uint32_t indexCount,
                                          uint64_t indexAddress, uint32_t flags,
                                          uint32_t indexSource);
QEV_EXPORT int32_t driverWriteDispatch(uint32_t* dst, uint32_t dwords, uint32_t x, uint32_t y,
                                       uint32_t z, uint32_t flags);
QEV_EXPORT int32_t driverWriteDispatchIndirect(uint32_t* dst, uint32_t dwords, uint64_t arguments,
                                               uint32_t flags);
QEV_EXPORT int32_t driverWriteDispatchIndirect7(uint32_t* dst, uint32_t dwords, uint32_t dataOffset,
                                                uint32_t flags);

// `shader` is a loaded stage's register block. An update writes only its program address and
// resource words. The pixel stage takes null for "no shader".
QEV_EXPORT int32_t driverWritePsSetup(uint32_t* dst, uint32_t dwords, const void* shader);
QEV_EXPORT int32_t driverWritePsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader);
QEV_EXPORT int32_t driverWritePsUpdate(uint32_t* dst, uint32_t dwords, const void* shader);
QEV_EXPORT int32_t driverWriteVsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                      uint32_t fetchModifier);
QEV_EXPORT int32_t driverWriteVsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader,
                                             uint32_t fetchModifier);
QEV_EXPORT int32_t driverWriteVsUpdate(uint32_t* dst, uint32_t dwords, const void* shader,
                                       uint32_t fetchModifier);
QEV_EXPORT int32_t driverWriteCsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                      uint32_t modifier);
QEV_EXPORT int32_t driverWriteEsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                      uint32_t modifier);
QEV_EXPORT int32_t driverWriteLsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                      uint32_t modifier);
QEV_EXPORT int32_t driverWriteHsSetup(uint32_t* dst, uint32_t dwords, const void* shader,
                                      uint32_t lsHsConfig);
QEV_EXPORT int32_t driverWriteHsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader,
                                             uint32_t lsHsConfig);
QEV_EXPORT int32_t driverWriteGsSetup(uint32_t* dst, uint32_t dwords, const void* shader);
QEV_EXPORT int32_t driverWriteGsSetupVariant(uint32_t* dst, uint32_t dwords, const void* shader);

QEV_EXPORT int32_t driverWriteMarker(uint32_t* dst, uint32_t dwords, const char* text);
QEV_EXPORT int32_t driverWriteMarkerWithColor(uint32_t* dst, uint32_t dwords, const char* text,
                                              uint32_t color);
QEV_EXPORT int32_t driverWritePushMarker(uint32_t* dst, uint32_t dwords, const char* text);
QEV_EXPORT int32_t driverWritePushMarkerWithColor(uint32_t* dst, uint32_t dwords, const char* text,
                                                  uint32_t color);
QEV_EXPORT int32_t driverWritePopMarker(uint32_t* dst, uint32_t dwords);

// The three state blocks use up to `dwords` dwords and return how many they wrote.
QEV_EXPORT uint32_t driverWriteInitialState(uint32_t* dst, uint32_t dwords);
QEV_EXPORT uint32_t driverWriteStateBlock(uint32_t* dst, uint32_t dwords);
QEV_EXPORT uint32_t driverWriteComputeStateBlock(uint32_t* dst, uint32_t dwords);

// Packets whose meaning is the driver's own. They are named for their length.
QEV_EXPORT int32_t driverWriteDraw7A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw7B(uint32_t* dst, uint32_t dwords, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw9A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                     uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw9B(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                     uint8_t c, uint8_t d, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw9C(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                     uint8_t c, uint8_t d, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw13(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                     uint64_t c, uint64_t d, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw16A(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint64_t c, uint32_t d, uint8_t e, uint8_t f, uint32_t flags);
QEV_EXPORT int32_t driverWriteDraw16B(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b,
                                      uint64_t c, uint32_t d, uint8_t e, uint8_t f, uint32_t flags);
QEV_EXPORT int32_t driverWriteState3(uint32_t* dst, uint32_t dwords);
QEV_EXPORT int32_t driverWriteControl3(uint32_t* dst, uint32_t dwords, uint8_t a, uint32_t b,
                                       uint32_t c);
QEV_EXPORT int32_t driverWritePacket4(uint32_t* dst, uint32_t dwords);
QEV_EXPORT int32_t driverWritePacket7(uint32_t* dst, uint32_t dwords, uint32_t a, uint32_t b);
QEV_EXPORT int32_t driverWritePacket10(uint32_t* dst, uint32_t dwords, uint64_t a, uint32_t b);
QEV_EXPORT int32_t driverWritePacket14(uint32_t* dst, uint32_t dwords, uint64_t a, uint32_t b,
                                       uint32_t c, uint32_t d);

}  // namespace qev::inline platform::gpu_driver
