// Results inside the job manager: negative for an error, kOk for success.
#pragma once

#include <cstdint>

#include "qev/common/return_if_failed.h"

namespace qev::jobs {

inline constexpr int32_t kOk = 0;

}  // namespace qev::jobs
