// Steers and observes the GPU driver's stand-in and the software GPU behind it.
//
//   host::GpuMemory memory(size);            // commands and data must be GPU-visible
//   ... write commands, submit them ...
//   ASSERT_TRUE(host::waitUntilGpuIdle());
//   EXPECT_THAT(host::takeGpuFaults(), IsEmpty());
//
// The GPU executes the packets and the shaders' machine code on a thread of its own. It has no
// caches and counts nothing: cache packets and plain events do nothing, and a performance counter
// reads as whatever was last written to it. What it cannot do is a fault. It records that, skips
// the packet and goes on; when it cannot find the next packet, it leaves the buffer.
//
// It draws indexed triangle lists into colour target 0, under the driver's initial state: with a
// viewport and the screen scissor, but no clipping, culling, depth, blending or multisampling. It
// samples 2-D textures bilinearly, with a transparent border. Textures may be 8_8_8_8, 5_6_5,
// 1_5_5_5 or 4_4_4_4, and targets 8_8_8_8 or of four 16-bit floats; see also tiled_surface.h.

#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "qev/platform/export.h"

namespace qev::host {

// ---- The chip ----
//
// It has two TCA instances, and driverMapTcaInstance() swaps them. Compute unit u of shader engine
// e is the hardware's (u + e + 1) % 10. driverGetInfo() answers argument + 0x1010 * kind in
// `first`, and the complement of that in `second`.

// They are by default. Set this before anything asks: the libraries ask once.
QEV_EXPORT void setPerfCountersAvailable(bool available);

// ---- Faults ----

struct GpuFault {
  enum class Kind { kBadPacket, kBadInstruction, kBadAccess, kUnhandledDraw };

  Kind kind;
  std::string detail;
};

inline std::ostream& operator<<(std::ostream& stream, const GpuFault& fault) {
  return stream << fault.detail;
}

// The faults since the last call, oldest first. Only the first thousand are kept.
QEV_EXPORT std::vector<GpuFault> takeGpuFaults();

// ---- The graphics queue, which runs what is submitted ----
//
// Its constant engine runs as far ahead of the draw engine as its waits allow. If each waits for
// the other, that is a fault of the constant engine's wait.

// While one of these lives, the queue executes no packet. Submissions pile up.
class QEV_EXPORT GpuPause {
 public:
  GpuPause();
  ~GpuPause();
  GpuPause(const GpuPause&) = delete;
  GpuPause& operator=(const GpuPause&) = delete;
};

// While one of these lives, the queue calls it for each draw instead of drawing. It runs on the
// GPU's thread, with both engines standing still, and gets the registers by absolute dword number.
// It must not wait for the GPU or pause it. One may live at a time.
class QEV_EXPORT DrawObserver {
 public:
  using Body = std::function<void(std::span<const uint32_t> registers)>;

  explicit DrawObserver(Body body);
  ~DrawObserver();
  DrawObserver(const DrawObserver&) = delete;
  DrawObserver& operator=(const DrawObserver&) = delete;
};

inline constexpr std::chrono::milliseconds kGpuTimeout = std::chrono::seconds(60);

// Until everything submitted has been executed. False on a time-out.
[[nodiscard]] QEV_EXPORT bool waitUntilGpuIdle(std::chrono::milliseconds timeout = kGpuTimeout);

// Until the queue is held at a REWIND or a wait that it has tested since this call began.
[[nodiscard]] QEV_EXPORT bool waitUntilGpuBlocked(std::chrono::milliseconds timeout = kGpuTimeout);

// By absolute dword number. Registers start as zero and keep their values across submissions.
QEV_EXPORT uint32_t readGpuRegister(uint32_t reg);

// How many end-of-pipe interrupts the queue has raised.
QEV_EXPORT uint32_t gpuInterruptCount();

struct GpuSubmission {
  struct Buffer {
    uint64_t address = 0;
    uint32_t bytes = 0;

    bool operator==(const Buffer&) const = default;
  };

  std::vector<Buffer> drawBuffers;
  std::vector<Buffer> constantBuffers;  // Empty when the arrays were null.
  std::optional<uint64_t> argument;
  std::optional<std::array<uint64_t, 4>> flip;  // There is no display: they are only recorded.
};

// The last one that the driver accepted.
QEV_EXPORT GpuSubmission lastGpuSubmission();

// ---- What the driver was told ----

// A call for a packet that the software GPU has no model of, and that faults when executed. The
// arguments are those after the length. A shader appears as its first four words, or seven for a
// hull shader.
struct UnmodelledDriverCall {
  std::string name;  // Such as "driverWriteGsSetup".
  std::vector<uint64_t> arguments;

  bool operator==(const UnmodelledDriverCall&) const = default;
};

// Those since the last call, oldest first.
QEV_EXPORT std::vector<UnmodelledDriverCall> takeUnmodelledDriverCalls();

struct GpuResource {
  std::string name;
  const void* address = nullptr;
  uint64_t size = 0;
  uint32_t kind = 0;
};

struct GpuResourceOwner {
  uint32_t handle = 0;
  std::string name;
  uint32_t kind = 0;
  std::vector<GpuResource> resources;
};

// Oldest first.
QEV_EXPORT std::vector<GpuResourceOwner> registeredGpuOwners();

}  // namespace qev::host
