// NaN and the infinities, which JSON has no spelling for.
#pragma once

#include <cmath>

#include "library_state.h"

namespace qev::Json {

// Whether the special-float mode and callbacks apply to `number`.
inline bool isSpecialFloat(double number) {
  return library.parameterMode && !std::isfinite(number);
}

inline const char* specialFloatName(double number) {
  if (std::isnan(number)) {
    return "nan";
  }
  return number < 0 ? "-inf" : "inf";
}

}  // namespace qev::Json
