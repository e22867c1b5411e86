/*
 * Hands out and takes back sequences from a fixed array of slots, whose free ones are the set bits
 * of an atomic mask. create() claims a bit before it opens the slot, and returns the bit if
 * opening fails. destroy() drains the sequence and gives back its head node before it frees the
 * bit, because another thread may claim the slot at once.
 */
#include "sequence_factory_impl.h"

#include <bit>

#include "manager.h"
#include "qev/platform/zelt_cpu.h"
#include "status.h"

namespace qev::jobs {
namespace {

bool areValid(const Capacities& capacities) {
  // A single limit may be zero, but not all four together.
  return capacities.maxJobs <= kMaxJobsPerSequence &&
         capacities.maxCommands <= kMaxCommandsPerSequence &&
         capacities.maxBarriers <= kMaxBarriersPerSequence &&
         capacities.maxWaits <= kMaxWaitsPerSequence && capacities != Capacities{};
}

}  // namespace

std::optional<uint32_t> SequenceSlots::claim() {
  uint32_t mask = freeMask.load();
  while (mask != 0) {
    // Clears the lowest set bit: 0b1100 becomes 0b1000, and slot 2 is claimed. A failed exchange
    // reloads `mask`, so the loop also ends when other threads take the last bits.
    if (freeMask.compare_exchange_weak(mask, mask & (mask - 1))) {
      return std::countr_zero(mask);
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> SequenceSlots::find(const Sequence* sequence) const {
  const std::optional<uint32_t> slot = sequences.indexOf(sequence, count);
  // A set bit means a free slot, so destroying the same sequence again finds nothing.
  return slot && (freeMask >> *slot & 1) == 0 ? slot : std::nullopt;
}

int32_t SequenceFactoryImpl::create(SequenceSlots& slots, Sequence** out,
                                    const Capacities& capacities, uint64_t tag) {
  if (out == nullptr) {
    return JOB_MANAGER_ERROR_SEQUENCE_NULL_POINTER;
  }
  if (!areValid(capacities)) {
    return JOB_MANAGER_ERROR_SEQUENCE_INVALID_ARGUMENT;
  }
  const std::optional<uint32_t> slot = slots.claim();
  if (!slot) {
    return JOB_MANAGER_ERROR_SEQUENCE_NONE_FREE;
  }
  SequenceImpl& sequence = slots.sequences[*slot];
  if (!sequence.open(capacities, priority_, tag)) {
    slots.release(*slot);
    return JOB_MANAGER_ERROR_SEQUENCE_OUT_OF_NODES;
  }
  *out = &sequence;
  zelt_cpu::recordSequenceEvent(tag, manager_.profilerId(), *slot,
                                zelt_cpu::SequenceEvent::kCreated);
  return kOk;
}

int32_t SequenceFactoryImpl::destroy(SequenceSlots& slots, Sequence* sequence) {
  const std::optional<uint32_t> slot = slots.find(sequence);
  if (!slot) {
    return JOB_MANAGER_ERROR_SEQUENCE_BAD;
  }
  // The result is ignored: the slot is given back even if this reports an error.
  sequence->wait();
  SequenceImpl& drained = slots.sequences[*slot];
  zelt_cpu::recordSequenceEvent(drained.tag(), manager_.profilerId(), *slot,
                                zelt_cpu::SequenceEvent::kDestroyed);
  drained.releaseHead();
  slots.release(*slot);
  return kOk;
}

}  // namespace qev::jobs
