/*
 * Starts and joins threads that can find their own record again. The record travels as the new
 * thread's argument, and startThread() stores it in a thread-local slot before it calls the entry,
 * so currentThreadRecord() works from the entry's first line on.
 */
#include "thread.h"

#include <cstdio>

namespace qev::jobs {
namespace {

// Its address names our thread-local slot.
constexpr char kRecordSlot = 0;

void* startThread(void* argument) {
  auto* record = static_cast<ThreadRecord*>(argument);
  kernel::setThreadLocal(&kRecordSlot, record);
  record->entry(record->argument);
  return nullptr;
}

}  // namespace

int32_t createThread(ThreadRecord* record, kernel::ThreadEntry entry, void* argument,
                     uint32_t priority, uint32_t stackSize, uint32_t affinity, const char* name) {
  // Without a name, the record's name stays as it was.
  if (name != nullptr) {
    std::snprintf(record->name, sizeof(record->name), "%s", name);
  }
  // The new thread may read these at once, so they are set before it is created.
  record->entry = entry;
  record->argument = argument;
  record->priority = priority;
  record->stackSize = stackSize;
  record->affinity = affinity;

  const kernel::ThreadAttributes attributes = {
      .priority = priority, .stackSize = stackSize, .affinityMask = affinity};
  return kernel::createThread(&record->thread, attributes, startThread, record, record->name);
}

void joinThread(ThreadRecord* record) {
  if (record->thread != 0) {
    kernel::joinThread(record->thread);
  }
  record->reset();
}

const ThreadRecord* currentThreadRecord() {
  return static_cast<const ThreadRecord*>(kernel::getThreadLocal(&kRecordSlot));
}

}  // namespace qev::jobs
