/*
 * Works out how many hull patches share a thread group and how many geometry primitives share a
 * subgroup, within register and local-memory budgets. The shader's own limits come from copies of
 * its header, and the hull path clamps a first estimate against a control-point limit. Where
 * nothing fits, the counts come out as zero, and the zero cases are caught before any division.
 */
#include "qev/gpu/stage_sizing.h"

#include <algorithm>
#include <cstring>
#include <numeric>

#include "addressing/arithmetic.h"
#include "qev/gpu/configuration.h"
#include "qev/gpu/pipeline_stage_headers.h"
#include "qev/gpu/stage_registers.h"

namespace qev::gpu {
namespace {

constexpr size_t kRegisterBlockWord = sizeof(StageHeaderCommon) / 4;

HullStageInfo hullInfoOf(const uint32_t* hullHeader) {
  HullStageInfo info;
  // The hull info directly follows the registers, which directly follow the common header; offsets
  // are in dwords.
  std::memcpy(&info, hullHeader + kRegisterBlockWord + kHullRegisterWords, sizeof(info));
  return info;
}

}  // namespace

void computeHsPatchCounts(uint32_t* totalPatchesOut, uint32_t* patchesPerGroupOut,
                          uint32_t availableVgprs, uint32_t availableLdsBytes,
                          const uint32_t* params, const uint32_t* hullHeader) {
  constexpr size_t kControlPointBytesWord = 7;
  const HullStageInfo hull = hullInfoOf(hullHeader);
  *patchesPerGroupOut =
      maxPatchesPerThreadGroup(hullHeader + kRegisterBlockWord, &hull,
                               params[kControlPointBytesWord], availableVgprs, availableLdsBytes);
  // Needs patchesPerGroupOut filled in already, since it is lowered in place.
  adjustHsPatchCounts(totalPatchesOut, patchesPerGroupOut, hullHeader);
}

void adjustHsPatchCounts(uint32_t* totalPatchesOut, uint32_t* patchesPerGroupInOut,
                         const uint32_t* hullHeader) {
  constexpr uint32_t kMaxControlPoints = 256;
  const uint32_t controlPoints = hullInfoOf(hullHeader).numInputControlPoints;
  // With 3 control points this is 256 / 3 = 85; a group size of 10 then gives a total of 85 - 5 =
  // 80, a whole number of groups.
  const uint32_t maxPatches = controlPoints != 0 ? kMaxControlPoints / controlPoints : 0;
  const uint32_t perGroup = std::min(*patchesPerGroupInOut, maxPatches);
  uint32_t total = perGroup != 0 ? maxPatches - maxPatches % perGroup : 0;
  if (getGpuMode() == GpuMode::kEnhanced) {
    total += total % 2;
  }
  *patchesPerGroupInOut = perGroup;
  *totalPatchesOut = total;
}

bool computeSubgroupLdsSize(uint32_t* ldsGranulesOut, uint32_t* countOut, const uint32_t*,
                            const uint32_t* stageHeader, uint32_t budgetBytes) {
  using LastInputVertex = GsStageHeader::LastInputVertex;
  constexpr uint32_t kGranuleBytes = 512;
  GsStageHeader gs;
  std::memcpy(&gs, stageHeader, sizeof(gs));
  const uint32_t shape = gs.shape;

  const uint64_t outputDwords =
      GsStageHeader::MaxOutputVertices::get(shape) *
      std::accumulate(gs.streamVertexDwords.begin(), gs.streamVertexDwords.end(), uint64_t{0});
  const uint64_t inputDwords =
      GsStageHeader::InputVertexDwords::get(shape) * (LastInputVertex::get(shape) + 1);
  // At 100 dwords a primitive takes 400 bytes, so a budget of 8192 allows 20, and their 8000 bytes
  // round up to 16 granules.
  const uint64_t bytesEach = 4 * (outputDwords + inputDwords);

  // With 32 input vertices, 64 primitives would overflow the subgroup's 11-bit vertex count.
  const uint64_t maxCount = LastInputVertex::get(shape) == LastInputVertex::kMax ? 63 : 64;
  const uint64_t count = bytesEach != 0 ? std::min(budgetBytes / bytesEach, maxCount) : 0;
  *countOut = static_cast<uint32_t>(count);
  *ldsGranulesOut = static_cast<uint32_t>(divideRoundingUp(count * bytesEach, kGranuleBytes));
  return count != 0;
}

}  // namespace qev::gpu
