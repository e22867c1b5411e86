#include "testing/game_allocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "qev/host/faults.h"

namespace qev::toolkit::zul::test {
namespace {

// Shows up code that relies on zeroed memory.
constexpr int kFillByte = 0xa5;

// A real allocator fails long before this; the sanitizers' would end the program.
constexpr size_t kMaxBlockSize = size_t{1} << 28;

struct Ledger {
  std::mutex mutex;
  std::unordered_map<void*, bool> countedByBlock;
  size_t numCounted = 0;
};

// Never destroyed: a response may be a static object.
Ledger& ledger() {
  static auto* instance = new Ledger();
  return *instance;
}

thread_local bool counting = true;

void* allocate(size_t size) {
  if (size > kMaxBlockSize || (counting && host::enterCall(kGameAllocate) != 0)) {
    return nullptr;
  }
  void* block = std::memset(std::malloc(size), kFillByte, size);
  const std::lock_guard lock(ledger().mutex);
  ledger().countedByBlock[block] = counting;
  ledger().numCounted += counting ? 1 : 0;
  return block;
}

void deallocate(void* block) {
  const std::lock_guard lock(ledger().mutex);
  const auto entry = ledger().countedByBlock.extract(block);
  ASSERT_FALSE(entry.empty()) << "the game's allocator was handed a block that it does not own";
  ledger().numCounted -= entry.mapped() ? 1 : 0;
  std::free(block);
}

}  // namespace

ExternalAllocator countingAllocator() { return {allocate, deallocate}; }

size_t liveGameBlocks() {
  const std::lock_guard lock(ledger().mutex);
  return ledger().numCounted;
}

UncountedAllocations::UncountedAllocations() { counting = false; }
UncountedAllocations::~UncountedAllocations() { counting = true; }

}  // namespace qev::toolkit::zul::test
