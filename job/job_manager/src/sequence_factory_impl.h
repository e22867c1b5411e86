/*
 * Implements the public factory on top of two sets of slots, one for CPU and one for GPU
 * sequences. The create and destroy calls only choose the set and pack the limits; the shared
 * private methods do the rest. The slots belong to someone else and are held by reference, so they
 * must outlive the factory.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "qev/jobs/sequence_factory.h"
#include "sequence_impl.h"

namespace qev::jobs {

// A manager's CPU sequences, or its GPU sequences.
struct SequenceSlots {
  // The lowest free slot, which is then the caller's.
  std::optional<uint32_t> claim();
  // `slot` must be one that claim() returned and must no longer be in use. The atomic OR keeps the
  // bits that other threads change meanwhile.
  void release(uint32_t slot) { freeMask |= 1u << slot; }
  // The slot of `sequence`, if that is one of these and in use.
  std::optional<uint32_t> find(const Sequence* sequence) const;

  // Reused from one life of a sequence to the next.
  SequenceArray sequences;
  uint32_t count = 0;
  // Bit n is set while slot n is free, which limits a set to 32 slots.
  std::atomic<uint32_t> freeMask = 0;
};

class SequenceFactoryImpl final : public SequenceFactory {
 public:
  SequenceFactoryImpl(JobManager& manager, SequenceSlots& cpuSlots, SequenceSlots& gpuSlots,
                      uint16_t priority)
      : manager_(manager), cpuSlots_(cpuSlots), gpuSlots_(gpuSlots), priority_(priority) {}

  int32_t createCpuSequence(Sequence** out, uint32_t maxJobs, uint32_t maxCommands,
                            uint32_t maxBarriers, uint32_t maxWaits, uint64_t tag) override {
    return create(cpuSlots_, out, {maxJobs, maxCommands, maxBarriers, maxWaits}, tag);
  }
  int32_t createGpuSequence(Sequence** out, uint32_t maxJobs, uint32_t maxCommands,
                            uint32_t maxBarriers, uint32_t maxWaits, uint64_t tag) override {
    return create(gpuSlots_, out, {maxJobs, maxCommands, maxBarriers, maxWaits}, tag);
  }
  int32_t destroyCpuSequence(Sequence* sequence) override { return destroy(cpuSlots_, sequence); }
  int32_t destroyGpuSequence(Sequence* sequence) override { return destroy(gpuSlots_, sequence); }

 private:
  int32_t create(SequenceSlots& slots, Sequence** out, const Capacities& capacities, uint64_t tag);
  int32_t destroy(SequenceSlots& slots, Sequence* sequence);

  JobManager& manager_;
  SequenceSlots& cpuSlots_;
  SequenceSlots& gpuSlots_;
  // Given to each sequence that this factory opens.
  const uint16_t priority_;
};

}  // namespace qev::jobs
