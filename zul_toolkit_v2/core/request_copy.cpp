#include "core/request_copy.h"

#include <cstring>
#include <limits>
#include <utility>

#include "core/memory_manager.h"
#include "core/tables.h"

namespace qev::toolkit::zul {
namespace {

// Lies in front of a request and of each of its buffers, and chains their blocks.
struct alignas(std::max_align_t) BlockLink {
  BlockLink* next = nullptr;
};

BlockLink* linkOf(void* contents) { return static_cast<BlockLink*>(contents) - 1; }

}  // namespace

void* allocateRequestBlock(size_t size) {
  void* block = MemoryManager::allocate(sizeof(BlockLink) + size);
  if (block == nullptr) {
    return nullptr;
  }
  auto* link = ::new (block) BlockLink();
  return link + 1;
}

void deleteRequest(uint32_t count, RequestBase* requests) {
  if (requests == nullptr || count == 0) {
    return;
  }
  // Only notifications have destructors; submit sees to it that no other request class does.
  if (const NotificationTraits* traits = findNotificationTraits(requests->getFunctionType())) {
    traits->destroyRecords(requests, count);
  }
  for (BlockLink* link = linkOf(requests); link != nullptr;) {
    MemoryManager::deallocate(std::exchange(link, link->next));
  }
}

void RequestBuffers::copyText(const char*& text) {
  copy(text, text != nullptr ? std::strlen(text) + 1 : 0);
}

void* RequestBuffers::allocateBytes(uint64_t count, size_t elementSize) {
  if (count == 0 || result_ < 0) {
    return nullptr;
  }
  const bool overflows = count > std::numeric_limits<ptrdiff_t>::max() / elementSize;
  void* buffer = overflows ? nullptr : allocateRequestBlock(count * elementSize);
  result_ = requireAllocated(buffer);
  if (buffer != nullptr) {
    linkOf(buffer)->next = std::exchange(linkOf(&owner_)->next, linkOf(buffer));
  }
  return buffer;
}

}  // namespace qev::toolkit::zul
