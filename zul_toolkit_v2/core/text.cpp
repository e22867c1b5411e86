#include "core/text.h"

#include <cstdlib>

namespace qev::toolkit::zul {

uint64_t parseAccountId(const char* text) {
  constexpr int kBaseFromPrefix = 0;
  return std::strtoull(text, nullptr, kBaseFromPrefix);
}

}  // namespace qev::toolkit::zul
