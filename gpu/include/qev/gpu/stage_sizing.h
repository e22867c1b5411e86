// How much tessellation and geometry work goes into one group. A `header` is a stage header from
// its first byte. Where a header would have these divide by zero, they write 0 to their outputs.

#pragma once

#include <cstdint>

namespace qev::gpu {

// As many patches for each thread group as fit, and a total that is a multiple of that; in the
// enhanced GPU mode the total is then rounded up to even. `params` is the local stage's header,
// whose word 7 holds the bytes of an input control point.
void computeHsPatchCounts(uint32_t* totalPatchesOut, uint32_t* patchesPerGroupOut,
                          uint32_t availableVgprs, uint32_t availableLdsBytes,
                          const uint32_t* params, const uint32_t* hullHeader);

// The same for a number of patches of the caller's choice, which is lowered if it is too high.
void adjustHsPatchCounts(uint32_t* totalPatchesOut, uint32_t* patchesPerGroupInOut,
                         const uint32_t* hullHeader);

// How many primitives of an on-chip geometry stage fit the budget, and the LDS that they take in
// granules of 512 bytes. False, with both outputs 0, if not even one does.
bool computeSubgroupLdsSize(uint32_t* ldsGranulesOut, uint32_t* countOut,
                            const uint32_t* unusedHeader, const uint32_t* stageHeader,
                            uint32_t budgetBytes);

}  // namespace qev::gpu
