#include "core/thread.h"

#include <new>

#include "core/memory_manager.h"
#include "core/result.h"

namespace qev::toolkit::zul {
namespace {

struct StartBlock {
  Thread::Entry entry;
  void* argument;
};

void* trampoline(void* block) {
  const auto& start = *static_cast<StartBlock*>(block);
  start.entry(start.argument);
  MemoryManager::deallocate(block);
  return nullptr;
}

}  // namespace

int32_t Thread::create(kernel::ThreadId* out, Entry entry, void* argument, uint64_t affinityMask,
                       uint32_t priority, uint64_t stackSize, const char* name) {
  void* block = MemoryManager::allocate(sizeof(StartBlock));
  RETURN_IF_FAILED(requireAllocated(block));
  ::new (block) StartBlock{entry, argument};

  const kernel::ThreadAttributes attributes = {
      .priority = priority, .stackSize = stackSize, .affinityMask = affinityMask};
  const int32_t result = kernel::createThread(out, attributes, trampoline, block, name);
  if (result < 0) {
    MemoryManager::deallocate(block);
  }
  return result;
}

int32_t ToolkitThread::markRunning() {
  return require(!running_.exchange(true), kErrorThreadAlreadyStarted);
}

int32_t ToolkitThread::markStopped() {
  return require(running_.exchange(false), kErrorThreadNotRunning);
}

int32_t ToolkitThread::launch(Thread::Entry entry, void* argument, const ThreadParams& params,
                              const char* name) {
  const int32_t result = Thread::create(&id_, entry, argument, params.affinityMask, params.priority,
                                        params.stackSize, name);
  if (result < 0) {
    markStopped();
  }
  return result;
}

}  // namespace qev::toolkit::zul
