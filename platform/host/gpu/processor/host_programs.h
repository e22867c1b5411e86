#pragma once

#include "gpu/processor/dispatch.h"

namespace qev::host::software_gpu {

// Calls the ComputeProgram at the dispatch's code address. False if there is none.
bool runHostProgram(const Dispatch& dispatch);

}  // namespace qev::host::software_gpu
