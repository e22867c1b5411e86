// Steers and observes the stand-ins for the kernel and the small libraries that come with it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qev/platform/export.h"
#include "qev/platform/harlox.h"
#include "qev/platform/kernel.h"
#include "qev/platform/sysmodule.h"
#include "qev/platform/zelt_cpu.h"

namespace qev::host {

// ---- Threads ----

struct ThreadDescription {
  kernel::ThreadId id = 0;
  std::string name;
  kernel::ThreadAttributes attributes;
};

// The threads that were created and not yet joined, oldest first.
QEV_EXPORT std::vector<ThreadDescription> liveThreads();

// Empty on a thread that the kernel did not create.
QEV_EXPORT std::string currentThreadName();

// ---- Event queues ----

QEV_EXPORT bool isEventQueue(kernel::EventQueueHandle queue);

// Delivers another stand-in's event, as an interrupt would. It merges with a pending event of the
// same filter and id. kErrorBadHandle once the queue is deleted.
QEV_EXPORT int32_t postEvent(kernel::EventQueueHandle queue, const kernel::Event& event);

// ---- The GPU's view of the machine ----

// Set this before anything asks: the libraries ask once.
QEV_EXPORT void setEnhancedGpuMode(bool enhanced);

// The whole GPU-visible mapping that holds `address`; empty if there is none.
QEV_EXPORT std::span<std::byte> findGpuRange(uint64_t address);

// Zeroed, page-aligned memory that both processors read and write. Aborts if there is none left.
class QEV_EXPORT GpuMemory {
 public:
  explicit GpuMemory(size_t size);
  ~GpuMemory();
  GpuMemory(const GpuMemory&) = delete;
  GpuMemory& operator=(const GpuMemory&) = delete;

  std::byte* data() const { return data_; }
  size_t size() const { return size_; }

  template <typename T>
  std::span<T> as() const {
    return {reinterpret_cast<T*>(data_), size_ / sizeof(T)};
  }

 private:
  std::byte* data_ = nullptr;
  size_t size_;
};

// ---- Printing ----

// Takes what libc::print would write to the standard output. One may live at a time.
class QEV_EXPORT PrintCapture {
 public:
  PrintCapture();
  ~PrintCapture();
  PrintCapture(const PrintCapture&) = delete;
  PrintCapture& operator=(const PrintCapture&) = delete;

  std::string text() const;
};

// ---- Modules, objects and the profiler ----

QEV_EXPORT int moduleLoadCount(sysmodule::ModuleId module);

struct RegisteredObject {
  harlox::ObjectType type{};
  const void* address = nullptr;
};

QEV_EXPORT std::vector<RegisteredObject> registeredObjects();

struct ProfilerTrace {
  struct JobMark {
    uint16_t managerId;
    uint16_t nodeIndex;
    uint32_t instance;
    zelt_cpu::JobMark mark;
  };
  struct SequenceEvent {
    uint64_t tag;
    uint16_t managerId;
    uint16_t index;
    zelt_cpu::SequenceEvent event;
  };

  std::vector<JobMark> jobMarks;
  std::vector<zelt_cpu::JobCompletion> jobCompletions;
  std::vector<SequenceEvent> sequenceEvents;
};

// The profiler records only while one of these lives. One may live at a time.
class QEV_EXPORT ProfilerCapture {
 public:
  ProfilerCapture();
  ~ProfilerCapture();
  ProfilerCapture(const ProfilerCapture&) = delete;
  ProfilerCapture& operator=(const ProfilerCapture&) = delete;

  ProfilerTrace trace() const;
};

}  // namespace qev::host
