#pragma once

#include <cstdlib>

#include "qev/json/allocator.h"

namespace qev::Json::test {

class MallocAllocator : public Allocator {
 public:
  void* allocate(size_t size, void*) override { return std::malloc(size); }
  void deallocate(void* block, void*) override { std::free(block); }
};

}  // namespace qev::Json::test
