// The manager object. manager.cpp builds it and takes it down; workers.cpp runs its jobs.

#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "atomic_words.h"
#include "completion_thread.h"
#include "job_node.h"
#include "light_semaphore.h"
#include "memory_layout.h"
#include "node_list.h"
#include "qev/gpu/shader_binary.h"
#include "qev/jobs/job_manager.h"
#include "record_array.h"
#include "sequence_factory_impl.h"
#include "sequence_impl.h"
#include "thread.h"

namespace qev::jobs {

class JobManager {
 public:
  // ---- Life cycle ----

  // Carves `block`, in which this object lies, and starts everything. A failure leaves nothing
  // running.
  int32_t init(std::span<std::byte> block, const ManagerShape& shape,
               const JobManagerThreadParams& params);
  // Also undoes an init() that got only part of the way.
  void shutdown();

  // Makes the manager known to the system's tools, under the address of its block.
  int32_t registerObject(const void* block);
  void unregisterObject();

  // ---- For the game ----

  SequenceFactory* getSequenceFactory(uint16_t priority);
  SequenceFactory* getSequenceFactorySecondary(uint16_t priority);
  int32_t setActiveWorkerCount(uint32_t count);

  // ---- For the sequences ----

  // Counts instances from their append until pushJob(). Idle workers spin only while there are any.
  void addPendingInstances(uint32_t instances) { pendingInstances_ += instances; }
  // Queues `first` and the jobs linked behind it, `instances` in all, and wakes workers for them.
  void pushJob(JobNode* first, uint32_t instances, uint32_t priority);
  // Every thread calls this before it blocks in a sequence.
  void handOverBeforeBlocking();

  NodePool& nodePool() const { return nodePool_[0]; }
  JobNode* nodes() const { return nodes_; }
  uint64_t& nodeTag(NodeIndex index) const { return nodeTags_[index]; }
  LightSemaphore& sequenceSemaphore(uint32_t index) { return sequenceSemaphores_[index]; }
  const void* copyProgram() const { return &copyShader_->registers; }
  uint16_t profilerId() const { return profilerId_; }

 private:
  enum class State : uint32_t { kNotRunning = 0, kRunning = 1, kShuttingDown = 2 };

  // vacancies + popcount(sleepers) is the number of workers that need not stay awake.
  struct SleepWord {
    uint32_t sleepers = 0;  // a bit for each worker that is asleep or about to be
    int32_t vacancies = 0;  // how many more may join them
  };

  using FactoryPair = RecordArray<SequenceFactoryImpl, kFactorySize>;

  int32_t carve(std::span<std::byte> block);
  void constructPieces();
  int32_t start(const JobManagerThreadParams& params);
  int32_t startGpu(const JobManagerThreadParams& params);
  int32_t createSequenceSemaphores();
  SequenceImpl& sequence(uint32_t globalIndex) const { return cpuSlots_.sequences[globalIndex]; }
  uint32_t sequenceRecordCount() const { return shape_.cpuSequences + shape_.computeQueues(); }

  int32_t startWorkers(uint32_t workers, const JobManagerThreadParams& params);
  void stopWorkers();
  static void* workerEntry(void* manager);
  void workerLoop();
  bool runJobSlice();
  bool registerSleeper(uint32_t workerBit);
  std::optional<uint32_t> callingWorker() const;

  // Fixed while the manager runs.
  std::atomic<State> state_ = State::kNotRunning;
  uint32_t spinMicroseconds_ = 0;
  ManagerShape shape_;
  RecordArray<ThreadRecord, kThreadRecordSize> workers_;
  RecordArray<JobQueue, kListSize> queues_;  // by priority
  RecordArray<NodePool, kListSize> nodePool_;
  FactoryPair factories_;  // by priority
  FactoryPair factoriesSecondary_;
  JobNode* nodes_ = nullptr;
  uint64_t* nodeTags_ = nullptr;
  uint32_t objectId_ = 0;
  uint16_t profilerId_ = 0;
  uint16_t nodeCount_ = 0;

  // With GPU sequences only. The arrays have an entry for each compute queue.
  CompletionThread* completion_ = nullptr;
  std::byte* ringMemory_ = nullptr;
  uint32_t* readPointers_ = nullptr;
  uint64_t* completionCounters_ = nullptr;
  const gpu::CsStageHeader* copyShader_ = nullptr;

  SequenceSlots cpuSlots_;
  SequenceSlots gpuSlots_;  // directly behind the CPU ones
  std::array<LightSemaphore, kMaxSequences> sequenceSemaphores_;

  PackedWord<SleepWord> sleepWord_;
  std::atomic<uint64_t> pendingInstances_ = 0;
  LightSemaphore workerSemaphore_;
};
static_assert(sizeof(JobManager) <= kManagerSize && alignof(JobManager) <= kBlockHeaderSize);

}  // namespace qev::jobs
