#pragma once

#include <array>

namespace qev::host::software_gpu {

// A position, a vertex parameter or a colour.
using Vector4 = std::array<float, 4>;

}  // namespace qev::host::software_gpu
