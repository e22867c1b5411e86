/*
 * Builds a job manager inside one block of memory, starts it and takes it down again. init() first
 * turns the layout's offsets into pointers, then constructs the objects there, and only then
 * creates kernel objects, maps GPU queues and starts threads. The CPU and GPU sequences share one
 * array, with the GPU ones behind the CPU ones. shutdown() serves both the normal end and a start
 * that failed halfway, so each of its steps has to cope with a piece that was never started.
 */
#include "manager.h"

#include <bit>
#include <cstdio>
#include <new>

#include "copy_shader.h"
#include "qev/platform/harlox.h"
#include "status.h"

namespace qev::jobs {
namespace {

// CRC-32C of the address's eight bytes, from 0 and without the final inversion.
uint32_t checksumOf(const void* address) {
  // 64 bits wide to match the remainder, which begins as the address itself. Each of the 64 steps
  // shifts one address bit out at the bottom, so at the end only 32-bit polynomial terms remain
  // and the cast loses nothing.
  constexpr uint64_t kReflectedPolynomial = 0x82F63B78;
  uint64_t remainder = reinterpret_cast<uintptr_t>(address);
  for (int bit = 0; bit < 64; ++bit) {
    remainder = remainder >> 1 ^ ((remainder & 1) != 0 ? kReflectedPolynomial : 0);
  }
  return static_cast<uint32_t>(remainder);
}

// lowBits(3) is 8 - 1 = 7. The shift is done in 64 bits so that a count of 32 gives 0xFFFFFFFF;
// shifting a 32-bit value that far is undefined.
uint32_t lowBits(uint32_t count) { return static_cast<uint32_t>((uint64_t{1} << count) - 1); }

}  // namespace

int32_t JobManager::init(std::span<std::byte> block, const ManagerShape& shape,
                         const JobManagerThreadParams& params) {
  shape_ = shape;
  // Returns without shutdown(), because nothing has been started yet and some pointers may not be
  // set.
  RETURN_IF_FAILED(carve(block));
  constructPieces();
  const int32_t result = start(params);
  if (result != kOk) {
    shutdown();
  }
  return result;
}

int32_t JobManager::carve(std::span<std::byte> block) {
  const MemoryLayout layout(shape_);
  // `rest` is the offset at which the fixed pieces end, so this one test covers them all. It must
  // come before subspan(), which needs an offset inside the block.
  if (layout.rest > block.size()) {
    return JOB_MANAGER_ERROR_MEMORY_TOO_SMALL;
  }
  std::byte* const base = block.data();
  workers_.placeAt(base + layout.workers);
  queues_.placeAt(base + layout.jobQueues);
  nodePool_.placeAt(base + layout.nodePool);
  factories_.placeAt(base + layout.factories);
  factoriesSecondary_.placeAt(base + layout.factoriesSecondary);
  cpuSlots_.sequences.placeAt(base + layout.sequences);
  // With 4 CPU sequences, GPU sequence 0 is record 4 of the shared array.
  gpuSlots_.sequences = cpuSlots_.sequences.from(shape_.cpuSequences);

  std::span<std::byte> rest = block.subspan(layout.rest);
  if (shape_.hasGpu()) {
    completion_ = ::new (base + layout.completionThread) CompletionThread;
    ringMemory_ = base + layout.rings;
    readPointers_ = reinterpret_cast<uint32_t*>(base + layout.readPointers);
    completionCounters_ = reinterpret_cast<uint64_t*>(base + layout.completionCounters);
    // Takes its memory from the front of `rest`, so it has to come before the nodes, which are
    // given everything that remains.
    copyShader_ = loadCopyShader(copyShaderBinary(), &rest);
    if (copyShader_ == nullptr) {
      return JOB_MANAGER_ERROR_MEMORY_TOO_SMALL;
    }
  }

  // Taking 0 bytes only moves the front of `rest` up to a node's alignment. The count is worked
  // out afterwards, from what is really left.
  nodes_ = reinterpret_cast<JobNode*>(takeFront(&rest, 0, alignof(JobNode)));
  nodeCount_ = nodesThatFit(rest.size());
  if (nodes_ == nullptr || nodeCount_ == 0) {
    return JOB_MANAGER_ERROR_MEMORY_TOO_SMALL;
  }
  // The tags lie directly behind the last node, so the node count must leave room for them as
  // well.
  nodeTags_ = reinterpret_cast<uint64_t*>(nodes_ + nodeCount_);
  return kOk;
}

void JobManager::constructPieces() {
  for (uint32_t index = 0; index < shape_.workers; ++index) {
    workers_.construct(index);
  }
  nodePool_.construct(0).init(nodes_, nodeCount_);
  for (uint16_t priority = 0; priority < kPriorityCount; ++priority) {
    // The queues of all priorities work on the same node array, as does the pool. Both sets of
    // factories are likewise given the same CPU and GPU slots.
    queues_.construct(priority).init(nodes_);
    factories_.construct(priority, *this, cpuSlots_, gpuSlots_, priority);
    factoriesSecondary_.construct(priority, *this, cpuSlots_, gpuSlots_, priority);
  }
  // Runs through the CPU view but reaches the GPU sequences too, so a sequence's own index counts
  // across both kinds.
  for (uint32_t index = 0; index < sequenceRecordCount(); ++index) {
    cpuSlots_.sequences.construct(index, *this, static_cast<uint16_t>(index));
  }
  cpuSlots_.count = shape_.cpuSequences;
  // One bit for each slot, set while the slot is free: 3 sequences start with 0b111.
  cpuSlots_.freeMask = lowBits(shape_.cpuSequences);
  gpuSlots_.count = shape_.gpuSequences;
  gpuSlots_.freeMask = lowBits(shape_.gpuSequences);
}

int32_t JobManager::start(const JobManagerThreadParams& params) {
  if (shape_.hasGpu()) {
    RETURN_IF_FAILED(startGpu(params));
  }
  RETURN_IF_FAILED(createSequenceSemaphores());
  // Set before any worker exists, so that no worker can see an earlier state. The workers come
  // last because the queues, sequences and semaphores must be ready for them.
  state_ = State::kRunning;
  return startWorkers(shape_.workers, params);
}

int32_t JobManager::startGpu(const JobManagerThreadParams& params) {
  constexpr uint32_t kAllCores = JobManagerThreadParams::kCoreMask;
  // Without the flag the caller's handler priority and affinity are ignored, and the completion
  // thread gets the highest priority on all cores.
  const bool isCustom = (params.flags & JobManagerThreadParams::kUseHandlerParams) != 0;
  const uint32_t priority = isCustom ? params.handlerPriority : kernel::kHighestPriority;
  const uint32_t affinity = isCustom ? params.handlerAffinity : kAllCores;
  if (!isThreadPriority(priority) || affinity == 0 || affinity > kAllCores) {
    return JOB_MANAGER_ERROR_INVALID_ARGUMENT;
  }
  // Comes before the queues are mapped, because each of them is given this thread's event queue,
  // and a handle other than 0 is also what marks a queue as mapped.
  RETURN_IF_FAILED(completion_->init(gpuSlots_.sequences, shape_.gpuSequences,
                                     shape_.computeQueueMask, completionCounters_, priority,
                                     affinity));

  // Gives the set bits to the GPU sequences in turn, lowest first. With a mask of 0x12, sequence 0
  // gets bit 1, the mask becomes 0x10, and sequence 1 gets bit 4. The ring, read pointer and
  // counter go by the sequence's index, not by the bit.
  uint64_t unmapped = shape_.computeQueueMask;
  for (uint32_t index = 0; unmapped != 0; ++index) {
    const uint32_t bit = std::countr_zero(unmapped);
    unmapped &= unmapped - 1;
    RETURN_IF_FAILED(gpuSlots_.sequences[index].computeQueue().init(
        bit / kQueuesPerPipe, bit % kQueuesPerPipe, ringMemory_ + index * kRingSize, kRingSize,
        &readPointers_[index], &completionCounters_[index], completion_->eventQueue()));
  }
  return kOk;
}

int32_t JobManager::createSequenceSemaphores() {
  for (uint32_t index = 0; index < shape_.sequences(); ++index) {
    const auto number = static_cast<uint8_t>(index);
    char name[kernel::kNameCapacity];
    std::snprintf(name, sizeof(name), "QevJobManagerSequenceSema%02u", number);
    // Starts with its one permit free, so the first wait passes at once. The wake-up semaphore
    // below starts with none, so a wait blocks until a signal. With a maximum of 1, repeated
    // signals do not add up.
    RETURN_IF_FAILED(sequenceSemaphores_[index].create(1, 1, name));
    std::snprintf(name, sizeof(name), "QevJobManagerSequenceWake%02u", number);
    RETURN_IF_FAILED(sequence(index).wakeUpSemaphore().create(0, 1, name));
  }
  return kOk;
}

void JobManager::shutdown() {
  state_ = State::kShuttingDown;
  // The workers go first, while the queues and semaphores that they may be using still exist. The
  // completion thread is stopped once the queues are unmapped, and the semaphores are destroyed
  // last.
  stopWorkers();
  if (shape_.hasGpu()) {
    for (uint32_t index = 0; index < shape_.computeQueues(); ++index) {
      // Skips a queue that startGpu() never got to or failed to map.
      gpuSlots_.sequences[index].computeQueue().unmap();
    }
    completion_->stop();
  }
  for (uint32_t index = 0; index < shape_.sequences(); ++index) {
    sequenceSemaphores_[index].destroy();
    sequence(index).wakeUpSemaphore().destroy();
    sequence(index).releaseHead();
  }
  // No slot counts as free any more.
  cpuSlots_.freeMask = 0;
  gpuSlots_.freeMask = 0;
  state_ = State::kNotRunning;
}

int32_t JobManager::registerObject(const void* block) {
  const int32_t result = harlox::registerObject(&objectId_, harlox::ObjectType::kJobManager, block);
  // Keeps the upper 16 bits of the checksum: 0xABCD1234 would give 0xABCD. It is set even if the
  // registration fails.
  profilerId_ = checksumOf(block) >> 16;
  return result;
}

void JobManager::unregisterObject() { harlox::unregisterObject(objectId_); }

// Valid priorities run from 0 to kPriorityCount - 1; others give null.
SequenceFactory* JobManager::getSequenceFactory(uint16_t priority) {
  return priority < kPriorityCount ? &factories_[priority] : nullptr;
}

SequenceFactory* JobManager::getSequenceFactorySecondary(uint16_t priority) {
  return priority < kPriorityCount ? &factoriesSecondary_[priority] : nullptr;
}

}  // namespace qev::jobs
