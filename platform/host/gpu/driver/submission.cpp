/*
 * Turns the driver's submit calls into a GpuSubmission for the graphics queue. Each submit entry
 * point packs its address and size arrays into Arrays and hands them to submit(), adding an
 * argument, a flip or both where its signature has them. submit() checks the arrays, copies them,
 * checks every copied buffer and only then queues the whole, so a rejected call queues nothing.
 */
#include <algorithm>

#include "gpu/processor/graphics_queue.h"
#include "qev/platform/gpu_driver.h"
#include "support/entry.h"

namespace qev {
namespace {

using host::GpuSubmission;

// Copies addresses and sizes, not the commands behind them. A null address array gives an empty
// list, which is how absent constant buffers pass through. `bytes` is read without a check, so the
// caller must make sure that it is there whenever `addresses` is.
std::vector<GpuSubmission::Buffer> copyBuffers(uint32_t count, void* const addresses[],
                                               const uint32_t bytes[]) {
  std::vector<GpuSubmission::Buffer> buffers;
  for (uint32_t i = 0; addresses != nullptr && i < count; ++i) {
    buffers.push_back({reinterpret_cast<uintptr_t>(addresses[i]), bytes[i]});
  }
  return buffers;
}

// Buffers hold whole dwords, so both the address and the size must be multiples of 4. A null
// address passes only with size 0: {0, 0} is accepted, {0, 16} is not, and neither is {0x1000, 6}.
bool isAcceptable(const GpuSubmission::Buffer& buffer) {
  return buffer.address % 4 == 0 && buffer.bytes % 4 == 0 &&
         buffer.bytes <= gpu_driver::kMaxSubmittedBytes &&
         (buffer.address != 0 || buffer.bytes == 0);
}

// Borrows the caller's pointers for the length of one submit(). Entry i of an address array
// belongs with entry i of its size array, and each array that is given has `count` entries.
struct Arrays {
  uint32_t count;
  void* const* drawAddresses;
  const uint32_t* drawBytes;
  void* const* constantAddresses;
  const uint32_t* constantBytes;
};

using Flip = std::array<uint64_t, 4>;

int32_t submit(std::string_view call, const Arrays& arrays, std::optional<uint64_t> argument = {},
               std::optional<Flip> flip = {}) {
  QEV_HOST_ENTER(call);
  // Draw arrays are required, constant arrays optional but only as a pair. With constant addresses
  // and no sizes, copyBuffers() would read through a null pointer.
  if (arrays.count == 0 || arrays.drawAddresses == nullptr || arrays.drawBytes == nullptr ||
      (arrays.constantAddresses == nullptr) != (arrays.constantBytes == nullptr)) {
    return gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  GpuSubmission submission = {
      copyBuffers(arrays.count, arrays.drawAddresses, arrays.drawBytes),
      copyBuffers(arrays.count, arrays.constantAddresses, arrays.constantBytes), argument, flip};
  // The checks run on the copies, so what was checked is what gets queued, even if the caller's
  // arrays change meanwhile.
  if (!std::ranges::all_of(submission.drawBuffers, isAcceptable) ||
      !std::ranges::all_of(submission.constantBuffers, isAcceptable)) {
    return gpu_driver::GPU_DRIVER_ERROR_INVALID_ARGUMENT;
  }
  host::software_gpu::graphicsQueue().submit(std::move(submission));
  return 0;
}

}  // namespace

int32_t gpu_driver::driverSubmitCommandBuffers(uint32_t count, void* const drawAddresses[],
                                               const uint32_t drawBytes[],
                                               void* const constantAddresses[],
                                               const uint32_t constantBytes[]) {
  return submit("gpu_driver::driverSubmitCommandBuffers",
                {count, drawAddresses, drawBytes, constantAddresses, constantBytes});
}

int32_t gpu_driver::driverSubmitCommandBuffersWithArgument(uint64_t argument, uint32_t count,
                                                           void* const drawAddresses[],
                                                           const uint32_t drawBytes[],
                                                           void* const constantAddresses[],
                                                           const uint32_t constantBytes[]) {
  return submit("gpu_driver::driverSubmitCommandBuffersWithArgument",
                {count, drawAddresses, drawBytes, constantAddresses, constantBytes}, argument);
}

int32_t gpu_driver::driverSubmitCommandBuffersVariant(uint32_t count, void* const drawAddresses[],
                                                      const uint32_t drawBytes[],
                                                      void* const constantAddresses[],
                                                      const uint32_t constantBytes[]) {
  // Builds the same submission as driverSubmitCommandBuffers(); only the call name differs.
  return submit("gpu_driver::driverSubmitCommandBuffersVariant",
                {count, drawAddresses, drawBytes, constantAddresses, constantBytes});
}

int32_t gpu_driver::driverSubmitCommandBuffersExtended(uint32_t count, void* const drawAddresses[],
                                                       const uint32_t drawBytes[],
                                                       void* const constantAddresses[],
                                                       const uint32_t constantBytes[],
                                                       uint32_t flip0, uint32_t flip1,
                                                       uint32_t flip2, uint64_t flip3) {
  // The nullopt keeps the argument's place, so that the flip lands in its own parameter. The first
  // three flip values widen to 64 bits.
  return submit("gpu_driver::driverSubmitCommandBuffersExtended",
                {count, drawAddresses, drawBytes, constantAddresses, constantBytes}, std::nullopt,
                Flip{flip0, flip1, flip2, flip3});
}

int32_t gpu_driver::driverSubmitCommandBuffersExtendedWithArgument(
    uint64_t argument, uint32_t count, void* const drawAddresses[], const uint32_t drawBytes[],
    void* const constantAddresses[], const uint32_t constantBytes[], uint32_t flip0, uint32_t flip1,
    uint32_t flip2, uint64_t flip3) {
  return submit("gpu_driver::driverSubmitCommandBuffersExtendedWithArgument",
                {count, drawAddresses, drawBytes, constantAddresses, constantBytes}, argument,
                Flip{flip0, flip1, flip2, flip3});
}

// The host's memory is coherent, so there is nothing to push out.
int32_t gpu_driver::driverSlotBarrier() {
  return host::enterReliableCall("gpu_driver::driverSlotBarrier");
}

}  // namespace qev
