#pragma once

#include "gpu/hardware.h"

namespace qev::host::software_gpu {

// The software GPU draws filled triangles straight into one colour target. This throws a fault when
// the registers ask for more, which it would otherwise ignore without a word.
void requirePlainState(const RegisterFile& registers);

}  // namespace qev::host::software_gpu
