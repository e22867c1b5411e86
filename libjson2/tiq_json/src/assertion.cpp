/*
 * Ends the process on a broken contract; abort() runs no destructors, so nothing is unwound or
 * released on the way out.
 */
#include "assertion.h"

#include <cstdlib>

#include "qev/json/format.h"

namespace qev::Json {

void assertionFailed(const char* file, int line, const char* function, const char* expression) {
  debugPrintf("%s:%d: %s: Assertion `%s' failed.\n", file, line, function, expression);
  std::abort();
}

}  // namespace qev::Json
