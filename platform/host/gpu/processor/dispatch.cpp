/*
 * Runs a dispatch to its end on the calling thread. A host program at its address takes
 * precedence; otherwise the groups are interpreted in turn, each cut into waves of at most
 * kWaveLanes threads. One Wave serves them all, so its program counter, input registers and active
 * lanes are set again before each run. describeDispatch() copies what this needs out of the
 * registers beforehand.
 */
#include "gpu/processor/dispatch.h"

#include <algorithm>
#include <memory>

#include "gpu/fault.h"
#include "gpu/processor/host_programs.h"
#include "gpu/shader/interpreter.h"

namespace qev::host::software_gpu {
namespace {

constexpr uint64_t kMaxThreadsPerGroup = 1024;

uint64_t volumeOf(const Extent& extent) { return uint64_t{extent[0]} * extent[1] * extent[2]; }

// x runs fastest: in an extent of 4 x 2 x 3, index 13 is {1, 1, 1}. The index must be below the
// volume, which also rules out a division by zero.
Extent positionIn(const Extent& extent, uint64_t index) {
  return {static_cast<uint32_t>(index % extent[0]),
          static_cast<uint32_t>(index / extent[0] % extent[1]),
          static_cast<uint32_t>(index / extent[0] / extent[1])};
}

// The user data come first, then those of the group's coordinates that RSRC2 asks for.
void loadScalars(Wave& wave, const Dispatch& dispatch, const Extent& group) {
  constexpr std::array<Bits, 3> kGroupIdEnable = {{{7}, {8}, {9}}};
  uint32_t next = std::min(kUserScalarCount(dispatch.rsrc2), kUserDataRegisters);
  std::copy_n(dispatch.userData.begin(), next, wave.scalars.begin());
  for (size_t axis = 0; axis < group.size(); ++axis) {
    // Coordinates that are not asked for leave no gap. With two user scalars and only y and z
    // enabled, y lands in s2 and z in s3.
    if (kGroupIdEnable[axis](dispatch.rsrc2) != 0) {
      wave.scalars[next++] = group[axis];
    }
  }
}

// A thread finds its coordinates from v0 on: x, and y and z if RSRC2 asks for them.
void loadVectors(Wave& wave, const Dispatch& dispatch, uint32_t firstThread, uint32_t threads) {
  constexpr Bits kLastThreadIdAxis{11, 2};
  // The field holds the last axis: 0 gives x alone, 1 gives x and y. Its two bits can also hold 3,
  // which is capped to the three axes there are.
  const uint32_t axes = std::min(kLastThreadIdAxis(dispatch.rsrc2) + 1, 3u);
  for (uint32_t lane = 0; lane < threads; ++lane) {
    const Extent thread = positionIn(dispatch.threadsPerGroup, firstThread + lane);
    for (uint32_t axis = 0; axis < axes; ++axis) {
      wave.vectors[axis][lane] = thread[axis];
    }
  }
  wave.activateLanes(threads);
}

}  // namespace

Dispatch describeDispatch(const RegisterFile& registers, const Extent& groups) {
  constexpr Bits kFullGroupThreads{0, 16};
  Dispatch dispatch = {
      programAddress(registers, COMPUTE_PGM_LO), registers[COMPUTE_PGM_RSRC2], groups, {}, {}};
  std::transform(&registers[COMPUTE_NUM_THREAD_X], &registers[COMPUTE_NUM_THREAD_X + 3],
                 dispatch.threadsPerGroup.begin(), kFullGroupThreads);
  std::copy_n(&registers[COMPUTE_USER_DATA_0], kUserDataRegisters, dispatch.userData.begin());
  return dispatch;
}

void runDispatch(const Dispatch& dispatch) {
  if (runHostProgram(dispatch)) {
    return;
  }
  const uint64_t groupThreads = volumeOf(dispatch.threadsPerGroup);
  // The upper limit also keeps the count within the 32 bits to which it is narrowed below.
  if (groupThreads == 0 || groupThreads > kMaxThreadsPerGroup) {
    throwFault(FaultKind::kBadPacket, "a thread group cannot be %u x %u x %u",
               dispatch.threadsPerGroup[0], dispatch.threadsPerGroup[1],
               dispatch.threadsPerGroup[2]);
  }
  const auto wave = std::make_unique<Wave>();
  for (uint64_t group = 0; group < volumeOf(dispatch.groups); ++group) {
    for (uint32_t first = 0; first < groupThreads; first += kWaveLanes) {
      wave->programCounter = dispatch.program;
      loadScalars(*wave, dispatch, positionIn(dispatch.groups, group));
      // The last wave of a group takes what is left and may have fewer active lanes.
      loadVectors(*wave, dispatch, first, std::min<uint32_t>(groupThreads - first, kWaveLanes));
      Interpreter(*wave).run();
    }
  }
}

}  // namespace qev::host::software_gpu
