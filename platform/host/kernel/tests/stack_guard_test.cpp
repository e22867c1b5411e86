#include <gtest/gtest.h>

#include <cstddef>

#include "qev/platform/kernel.h"

namespace qev {
namespace {

constexpr size_t kArraySize = 16;
// Far enough past the array to cover the guard's copy, wherever the compiler put it in the frame.
constexpr size_t kOverrun = kArraySize + 48;

// Out of the caller's sight, so that the compiler can neither see the overrun nor bound the loop.
// The address sanitizer would report the overrun before the guard could, so it looks away here.
[[gnu::noinline, gnu::no_sanitize_address]] void scribble(volatile char* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = 'x';
  }
}

[[gnu::noinline, gnu::no_sanitize_address]] char fillLocalArray(size_t count) {
  char bytes[kArraySize];
  scribble(bytes, count);
  return bytes[0];
}

// Leaves its frame alone but changes the word that the check compares the frame's copy with.
[[gnu::noinline, gnu::no_sanitize_address]] char replaceGuardWhileRunning(uintptr_t guard) {
  char bytes[kArraySize];
  scribble(bytes, kArraySize);
  __stack_chk_guard = guard;
  return bytes[0];
}

constexpr char kMessage[] = "Stack overrun: a function wrote past its local arrays";

TEST(StackGuard, IsDrawnAtStartUpWithAZeroLowByte) {
  EXPECT_NE(__stack_chk_guard, 0u);
  EXPECT_EQ(__stack_chk_guard & 0xff, 0u);
}

TEST(StackGuard, EndsAnOverrunWithTheKernelsMessage) {
  // Read at run time, so that no constant reaches the functions above.
  volatile size_t count = kArraySize;
  EXPECT_EQ(fillLocalArray(count), 'x');

  count = kOverrun;
  EXPECT_DEATH(fillLocalArray(count), kMessage);
}

// A function that compared its copy with another word, such as the C library's, would return.
TEST(StackGuard, IsTheKernelsWord) {
  EXPECT_DEATH(replaceGuardWhileRunning(__stack_chk_guard ^ 0x100), kMessage);
}

}  // namespace
}  // namespace qev
