#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "comparison.h"
#include "qev/host/kernel.h"
#include "qev/jobs/job_manager.h"

namespace qev::jobs {
namespace {

constexpr uint32_t kThreads = 6;
constexpr uint32_t kInstances = 4096;
constexpr uint32_t kWorkersCores = (1u << kThreads) - 1;  // the first six

// A chain of dependent steps, so that its time is the processor's and not the memory's.
void work(uint64_t steps) {
  uint64_t state = steps;
  for (uint64_t step = 0; step < steps; ++step) {
    state = state * 6364136223846793005 + 1;
    benchmark::DoNotOptimize(state);
  }
}

// Measured once, so that both sides of a pair get the same work.
uint64_t stepsPerMicrosecond() {
  static const uint64_t steps = [] {
    constexpr uint64_t kSteps = 100'000;
    auto best = std::chrono::nanoseconds::max();
    for (int attempt = 0; attempt < 50; ++attempt) {
      const auto start = std::chrono::steady_clock::now();
      work(kSteps);
      best = std::min<std::chrono::nanoseconds>(best, std::chrono::steady_clock::now() - start);
    }
    return kSteps * 1000 / best.count();
  }();
  return steps;
}

// Each iteration submits one job and waits for it.
void runOnJobManager(benchmark::State& state, uint32_t instances, uint64_t steps) {
  const JobManagerConfig config = {
      .workers = kThreads, .cpuSequences = 1, .maxCommands = 1, .maxWaits = 1};
  const host::GpuMemory block(getJobManagerMemorySize(&config));
  JobManagerHandle handle;
  Sequence* sequence = nullptr;
  // A core for each worker, as a game that gives the manager six cores of its own sets it. Sharing
  // them, the workers left about a tenth of the six idle, as Linux moved woken ones about.
  JobManagerThreadParams params;
  params.workerAffinity = JobManagerThreadParams::kPinEachWorker | kWorkersCores;
  createJobManager(&handle, block.data(), block.size(), kThreads, 1, &params);
  SequenceFactory* factory = getSequenceFactory(&handle, kPriorityNormal);
  factory->createCpuSequence(&sequence, instances, 1, 0, 1, 0);

  const auto job = [](void* argument, uint32_t) { work(*static_cast<uint64_t*>(argument)); };
  for (auto _ : state) {
    if (sequence->submitJob(job, &steps, instances, 0) != 0 || sequence->wait() != 0) {
      state.SkipWithError("the sequence refused a command");
    }
  }
  factory->destroyCpuSequence(sequence);
  destroyJobManager(&handle);
}

void runOnTbb(benchmark::State& state, uint64_t steps) {
  tbb::task_arena arena(kThreads);
  for (auto _ : state) {
    arena.execute([&] { tbb::parallel_for(0u, kInstances, [&](uint32_t) { work(steps); }); });
  }
}

bool compareThroughput(const char* name, double target, uint64_t microseconds) {
  const auto steps = [=] { return microseconds * stepsPerMicrosecond(); };
  return bench::compare(
      name, target, [=](benchmark::State& state) { runOnJobManager(state, kInstances, steps()); },
      [=](benchmark::State& state) { runOnTbb(state, steps()); });
}

// The thread pool that one writes first.
class CondvarPool {
 public:
  using Job = void (*)();

  CondvarPool() {
    for (uint32_t index = 0; index < kThreads; ++index) {
      threads_.emplace_back([this] { serve(); });
    }
  }

  ~CondvarPool() {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    hasWork_.notify_all();
  }

  void submit(Job job) {
    {
      const std::lock_guard lock(mutex_);
      jobs_.push_back(job);
      ++unfinished_;
    }
    hasWork_.notify_one();
  }

  void wait() {
    std::unique_lock lock(mutex_);
    drained_.wait(lock, [&] { return unfinished_ == 0; });
  }

 private:
  void serve() {
    while (const Job job = take()) {
      job();
      std::unique_lock lock(mutex_);
      if (--unfinished_ == 0) {
        lock.unlock();
        drained_.notify_all();
      }
    }
  }

  // Null when the pool stops.
  Job take() {
    std::unique_lock lock(mutex_);
    hasWork_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
    if (stopping_) {
      return nullptr;
    }
    const Job job = jobs_.front();
    jobs_.pop_front();
    return job;
  }

  std::mutex mutex_;
  std::condition_variable hasWork_;
  std::condition_variable drained_;
  std::deque<Job> jobs_;
  int unfinished_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

void runOnCondvarPool(benchmark::State& state) {
  CondvarPool pool;
  for (auto _ : state) {
    pool.submit([] { work(0); });
    pool.wait();
  }
}

// The workers keep to the first six cores, so the yardsticks get no others.
bool keepToTheWorkersCores() {
  cpu_set_t cores;
  sched_getaffinity(0, sizeof(cores), &cores);
  for (int core = kThreads; core < CPU_SETSIZE; ++core) {
    CPU_CLR(core, &cores);
  }
  return sched_setaffinity(0, sizeof(cores), &cores) == 0;
}

const bool confined = keepToTheWorkersCores();

const bool registered =
    compareThroughput("jobs/10us-vs-tbb", 0.95, 10) &&
    compareThroughput("jobs/1us-vs-tbb", 0.7, 1) &&
    bench::compare(
        "jobs/latency-vs-condvar-pool", 1.0,
        [](benchmark::State& state) { runOnJobManager(state, 1, 0); }, runOnCondvarPool);

}  // namespace
}  // namespace qev::jobs
