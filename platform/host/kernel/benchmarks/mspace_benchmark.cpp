/*
 * Compares libc's mspace allocator with malloc on the same workload. Both run through one template
 * that keeps a fixed table of live blocks and swaps them at random.
 */
#include <array>
#include <cstdlib>
#include <random>
#include <vector>

#include "comparison.h"
#include "qev/platform/libc.h"

namespace qev {
namespace {

constexpr size_t kLiveBlocks = 4096;
constexpr size_t kSteps = 65536;

// Each step replaces a random one of the live blocks by a new one of 8 to 256 bytes.
template <typename Allocate, typename Release>
void churn(benchmark::State& state, Allocate allocate, Release release) {
  struct Step {
    uint16_t slot;
    uint16_t size;
  };
  // The fixed seed gives both allocators an identical list of steps, drawn before the timed loop.
  std::mt19937 random(1);
  std::vector<Step> steps(kSteps);
  for (Step& step : steps) {
    step.slot = random() % kLiveBlocks;
    step.size = 8 + random() % 249;
  }

  // Slots start null, so `release` must accept null, on the first visit to a slot and at the end
  // for one never visited.
  std::array<void*, kLiveBlocks> blocks{};
  for (auto _ : state) {
    for (const Step step : steps) {
      release(blocks[step.slot]);
      blocks[step.slot] = allocate(step.size);
      *static_cast<volatile char*>(blocks[step.slot]) = 1;
    }
  }
  for (void* block : blocks) {
    release(block);
  }
}

void churnMspace(benchmark::State& state) {
  // Live blocks need at most 4096 * 256 bytes, 1 MiB of these 4.
  std::vector<std::byte> region(4 << 20);
  const libc::MspaceHandle mspace = libc::createMspace("churn", region.data(), region.size());
  churn(
      state, [&](size_t size) { return libc::mspaceAllocate(mspace, size); },
      [&](void* block) { libc::mspaceFree(mspace, block); });
  libc::destroyMspace(mspace);
}

void churnMalloc(benchmark::State& state) { churn(state, std::malloc, std::free); }

const bool registered = bench::compare("platform/mspace-vs-malloc", 0.5, churnMspace, churnMalloc);

}  // namespace
}  // namespace qev
