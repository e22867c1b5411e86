#pragma once

#include <cstdint>
#include <string>

namespace qev::host::software_gpu {

// The driver call that wrote an Opcode::kUnmodelled packet with this body dword.
std::string unmodelledOperationName(uint32_t id);

}  // namespace qev::host::software_gpu
