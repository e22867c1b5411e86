// The word that functions built with the stack protector keep beside their arrays, and the call
// they make when they find it changed.

#include <sys/random.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "qev/platform/kernel.h"

uintptr_t __stack_chk_guard = 0;

namespace qev::host {
namespace {

// A library that uses the guard needs this one, so the loader runs this before any of its code.
// The priority puts it ahead of the other constructors here as well.
[[gnu::constructor(101)]] void chooseStackGuard() {
  uintptr_t guard = 0;
  if (getrandom(&guard, sizeof(guard), 0) != static_cast<ssize_t>(sizeof(guard))) {
    std::fputs("Cannot draw a random stack guard.\n", stderr);
    std::abort();
  }
  // A zero in the byte that comes first in memory stops a string function that runs into the word:
  // a read does not show the rest, and a copy cannot write it and go on.
  __stack_chk_guard = guard & ~uintptr_t{0xff};
}

}  // namespace
}  // namespace qev::host

void __stack_chk_fail() {
  // The caller's frame is already overwritten: no locks, no heap, no formatting.
  constexpr char kMessage[] = "Stack overrun: a function wrote past its local arrays.\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
  std::abort();
}
