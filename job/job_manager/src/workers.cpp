// The worker threads: starting them, handing them jobs, and letting them sleep.

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cstdio>

#include "manager.h"
#include "qev/platform/zelt_cpu.h"
#include "status.h"

namespace qev::jobs {
namespace {

using Params = JobManagerThreadParams;

constexpr uint32_t kMaxSpinMicroseconds = 50;
constexpr uint64_t kMicrosecondsPerSecond = 1'000'000;

// The bits outside the core mask must equal one of the two placements exactly, so a stray bit is
// refused.
bool isWorkerAffinity(uint32_t affinity, uint32_t workers) {
  const uint32_t placement = affinity & ~Params::kCoreMask;
  if (placement != Params::kPinEachWorker && placement != Params::kShareCores) {
    return false;
  }
  // No worker may have to rely on the last core.
  constexpr uint32_t kLastCore = 1 << 6;
  // Shared cores are held to the same count. Cores 4, 5 and 6 allow two workers, since core 6 does
  // not count.
  return static_cast<uint32_t>(std::popcount(affinity & Params::kCoreMask & ~kLastCore)) >= workers;
}

bool areWorkerParams(const Params& params, uint32_t workers) {
  return params.reserved == 0 && isThreadPriority(params.priority) &&
         params.stackSize >= kernel::kMinimumStackSize &&
         isWorkerAffinity(params.workerAffinity, workers) &&
         params.spinMicroseconds <= kMaxSpinMicroseconds;
}

// The time after its last job in which a worker may spin.
class SpinTimer {
 public:
  // Dividing first drops fractions of a tick: 2'500'000'500 Hz and 50 microseconds give 2500 * 50
  // = 125'000 ticks. Zero microseconds turn the timer off.
  explicit SpinTimer(uint32_t microseconds)
      : ticks_(kernel::getTimeStampFrequency() / kMicrosecondsPerSecond * microseconds) {
    restart();
  }

  void restart() {
    if (ticks_ != 0) {
      deadline_ = kernel::readTimeStampCounter() + ticks_;
    }
  }

  bool isRunning() const { return ticks_ != 0 && kernel::readTimeStampCounter() < deadline_; }

 private:
  const uint64_t ticks_;
  uint64_t deadline_ = 0;
};

}  // namespace

int32_t JobManager::startWorkers(uint32_t workers, const JobManagerThreadParams& params) {
  if (!areWorkerParams(params, workers)) {
    return JOB_MANAGER_ERROR_INVALID_ARGUMENT;
  }
  const auto count = static_cast<int32_t>(workers);
  RETURN_IF_FAILED(workerSemaphore_.create(0, count, "QevJobManagerWorkerThreadSema"));
  // A vacancy is the right of one more worker to fall asleep. This and the semaphore must be ready
  // before the first thread starts, as its loop uses both.
  sleepWord_.store({.vacancies = count});
  spinMicroseconds_ = params.spinMicroseconds;

  uint32_t freeCores = params.workerAffinity & Params::kCoreMask;
  for (uint32_t index = 0; index < workers; ++index) {
    uint32_t affinity = freeCores;
    if ((params.workerAffinity & Params::kPinEachWorker) != 0) {
      // Takes the lowest core left: from cores 1, 2 and 4, worker 0 gets core 1 and worker 1 core
      // 2. The check above found a core for each worker, so `freeCores` is not zero here.
      affinity = 1u << std::countr_zero(freeCores);
      freeCores &= ~affinity;
    }
    char defaultName[kernel::kNameCapacity];
    std::snprintf(defaultName, sizeof(defaultName), "QevJobManagerWorker%u", index);
    const char* name = params.name != nullptr ? params.name : defaultName;
    RETURN_IF_FAILED(createThread(&workers_[index], workerEntry, this, params.priority,
                                  params.stackSize, affinity, name));
  }
  return kOk;
}

// `state_` must have left kRunning before this, or the workers loop on and the joins never return.
void JobManager::stopWorkers() {
  // Nobody can fall asleep after this, so one permit for each worker is enough.
  const auto count = static_cast<int32_t>(shape_.workers);
  // Vacancies and sleepers together are at most the number of workers. So the vacancies stay at
  // zero or below, even after each waking sleeper has added one back.
  sleepWord_.subtract({.vacancies = count});
  workerSemaphore_.signalN(count);
  for (uint32_t index = 0; index < shape_.workers; ++index) {
    joinThread(&workers_[index]);
  }
  workerSemaphore_.destroy();
}

int32_t JobManager::setActiveWorkerCount(uint32_t count) {
  if (count > shape_.workers) {
    return JOB_MANAGER_ERROR_INVALID_ARGUMENT;
  }
  const auto maySleep = static_cast<int32_t>(shape_.workers - count);
  // May go negative: with 6 workers, 4 of them to be active and 3 asleep, it is 2 - 3 = -1. Nobody
  // is woken for that, but the next worker to wake only brings it to 0 and cannot go back to
  // sleep.
  sleepWord_.update(
      [&](SleepWord& word) { word.vacancies = maySleep - std::popcount(word.sleepers); });
  return kOk;
}

std::optional<uint32_t> JobManager::callingWorker() const {
  return workers_.indexOf(currentThreadRecord(), shape_.workers);
}

void* JobManager::workerEntry(void* manager) {
  static_cast<JobManager*>(manager)->workerLoop();
  return nullptr;
}

void JobManager::workerLoop() {
  // Only workers run this loop, and startThread() has already stored their record, so there is an
  // index.
  const uint32_t ownBit = 1u << *callingWorker();
  SpinTimer spin(spinMicroseconds_);
  while (state_ == State::kRunning) {
    if (runJobSlice()) {
      spin.restart();
    } else if ((pendingInstances_ != 0 && spin.isRunning()) || !registerSleeper(ownBit)) {
      // Either the worker is still spinning, or it found no vacancy and has to stay awake. The
      // spin check comes first, because registering already takes a vacancy.
      _mm_pause();
    } else {
      // A pusher either sees our bit and signals, or has pushed in time for this second look.
      if (runJobSlice()) {
        spin.restart();
      } else {
        workerSemaphore_.wait();
      }
      // Undoes the registration on both paths. If the second look found a job, a signal meant for
      // us may remain in the semaphore; a later wait then returns early, which costs just another
      // round.
      sleepWord_.update([&](SleepWord& word) {
        word.sleepers &= ~ownBit;
        ++word.vacancies;
      });
    }
  }
}

// Bit and vacancy change in one atomic update, and the result comes from the word that this update
// replaced, so two workers cannot take the same vacancy.
bool JobManager::registerSleeper(uint32_t workerBit) {
  const SleepWord before = sleepWord_.update([&](SleepWord& word) {
    if (word.vacancies > 0) {
      word.sleepers |= workerBit;
      --word.vacancies;
    }
  });
  return before.vacancies > 0;
}

// Runs one instance, not a whole job, and looks at the normal queue only when the high one yields
// nothing.
bool JobManager::runJobSlice() {
  JobNode* job = nullptr;
  uint32_t remaining = 0;
  if (!queues_[kPriorityHigh].popInstance(&job, &remaining) &&
      !queues_[kPriorityNormal].popInstance(&job, &remaining)) {
    return false;
  }

  // Copied before the instance is counted as complete, since the node may be recycled as soon as
  // another worker has ended the job.
  const JobFunction function = job->function;
  void* const argument = job->argument;
  const uint32_t count = job->instanceCount;
  // `remaining` still includes this instance: of 8 instances, 8 remaining gives instance 0 and 1
  // remaining gives instance 7.
  const uint32_t instance = count - remaining;
  const auto index = static_cast<NodeIndex>(job - nodes_);
  zelt_cpu::markJob(profilerId_, index, instance, zelt_cpu::JobMark::kBegin);
  function(argument, instance);
  zelt_cpu::markJob(profilerId_, index, instance, zelt_cpu::JobMark::kEnd);

  // After this only the worker that finished last may touch the node: the job is then its to end.
  if (++std::atomic_ref(job->completedInstances) == count) {
    // Recorded before complete(), which may let the node be recycled.
    zelt_cpu::recordJobCompletion({.tag = nodeTags_[index],
                                   .managerId = profilerId_,
                                   .sequenceIndex = job->sequenceIndex,
                                   .nodeIndex = index,
                                   .instanceCount = count,
                                   .function = reinterpret_cast<const void*>(function),
                                   .argument = argument});
    sequence(job->sequenceIndex).complete(count, 1);
  }
  return true;
}

void JobManager::pushJob(JobNode* first, uint32_t instances, uint32_t priority) {
  JobQueue& queue = queues_[priority];
  queue.push(static_cast<NodeIndex>(first - nodes_));
  pendingInstances_ -= instances;
  // The workers that are awake have already taken everything, so there is nobody to wake.
  if (queue.isEmpty()) {
    return;
  }
  const uint32_t sleepers = std::popcount(sleepWord_.load().sleepers);
  if (sleepers == 0) {
    return;
  }
  // A worker will take one instance itself, or call handOverBeforeBlocking().
  const uint32_t forOthers = callingWorker() ? instances - 1 : instances;
  if (forOthers != 0) {
    // With 3 sleepers, 8 instances from outside give 3 signals, and 2 instances pushed by a worker
    // give 1.
    workerSemaphore_.signalN(static_cast<int32_t>(std::min(sleepers, forOthers)));
  }
}

// Makes up for the signal that pushJob() spares when a worker pushes: a worker about to block will
// not take that instance itself.
void JobManager::handOverBeforeBlocking() {
  const bool hasWork = !queues_[kPriorityHigh].isEmpty() || !queues_[kPriorityNormal].isEmpty();
  if (hasWork && sleepWord_.load().sleepers != 0 && callingWorker()) {
    workerSemaphore_.signal();
  }
}

}  // namespace qev::jobs
