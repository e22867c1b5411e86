// One frame of a particle system on the job manager: jobs move the particles, a barrier lets them
// finish, a GPU dispatch counts them into columns, and a wait ends the frame.

#include <array>
#include <cstdio>
#include <string>

#include "qev/host/compute.h"
#include "qev/host/kernel.h"
#include "qev/jobs/job_manager.h"

namespace {

using namespace qev;
using namespace qev::jobs;

constexpr uint32_t kBatches = 64;
constexpr uint32_t kBatchSize = 256;
constexpr uint32_t kColumns = 8;

struct Scene {
  std::array<std::array<float, kBatchSize>, kBatches> positions;  // 0 to 1
  std::array<uint32_t, kColumns> particlesPerColumn;
};

// A job: each instance moves one batch. Squaring crowds the particles towards 0.
void moveParticles(void* argument, uint32_t batch) {
  Scene& scene = *static_cast<Scene*>(argument);
  for (uint32_t index = 0; index < kBatchSize; ++index) {
    const float start = static_cast<float>(batch * kBatchSize + index) / (kBatches * kBatchSize);
    scene.positions[batch][index] = start * start;
  }
}

// Stands in for a compute program, with a thread group for each batch.
void countParticles(const host::DispatchArguments& dispatch) {
  Scene& scene = *dispatch.userPointer<Scene>();
  for (uint32_t batch = 0; batch < dispatch.groups[0]; ++batch) {
    for (const float position : scene.positions[batch]) {
      ++scene.particlesPerColumn[static_cast<uint32_t>(position * kColumns)];
    }
  }
}

int32_t runFrame(SequenceFactory* factory, const void* countProgram, Scene* scene) {
  Sequence* sequence = nullptr;
  if (const int32_t result = factory->createGpuSequence(
          &sequence, /*maxJobs=*/kBatches, /*maxCommands=*/2, /*maxBarriers=*/1, /*maxWaits=*/1, 0);
      result != 0) {
    return result;
  }

  // Running out of capacity or nodes sticks to the sequence, so the wait reports it for all.
  sequence->submitJob(moveParticles, scene, kBatches, 0);
  sequence->barrier();
  sequence->dispatch(countProgram, scene, kBatches, 1, 1, 0);
  const int32_t result = sequence->wait();

  factory->destroyGpuSequence(sequence);
  return result;
}

int32_t simulate(Scene* scene) {
  const JobManagerConfig config = {.mode = JobManagerMode::kWithGpu,
                                   .workers = 4,
                                   .maxJobs = kBatches,
                                   .maxCommands = 2,
                                   .maxBarriers = 1,
                                   .maxWaits = 1,
                                   .gpuSequences = 1,
                                   .computeQueueMask = 0x1};
  const host::GpuMemory block(getJobManagerMemorySize(&config));
  JobManagerHandle handle;
  int32_t result = createJobManagerWithGpu(&handle, block.data(), block.size(), config.workers,
                                           config.cpuSequences, config.gpuSequences,
                                           config.computeQueueMask, /*params=*/nullptr);
  if (result == 0) {
    const host::ComputeProgram count(countParticles);
    result = runFrame(getSequenceFactory(&handle, kPriorityNormal), count.registers(), scene);
  }
  destroyJobManager(&handle);
  return result;
}

}  // namespace

int main() {
  const host::GpuMemory sceneMemory(sizeof(Scene));
  Scene& scene = sceneMemory.as<Scene>()[0];
  if (const int32_t result = simulate(&scene); result != 0) {
    std::printf("The job manager failed with 0x%08X.\n", result);
    return 1;
  }

  std::printf("%u jobs moved %u particles, and the GPU counted them:\n", kBatches,
              kBatches * kBatchSize);
  for (const uint32_t count : scene.particlesPerColumn) {
    std::printf("%5u %s\n", count, std::string(count / 100, '#').c_str());
  }

  // Column c gets those that started between sqrt(c / 8) and sqrt((c + 1) / 8).
  constexpr std::array<uint32_t, kColumns> kExpected = {5793, 2399, 1842, 1552,
                                                        1367, 1236, 1137, 1058};
  return scene.particlesPerColumn == kExpected ? 0 : 1;
}
