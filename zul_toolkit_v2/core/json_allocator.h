#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "qev/json/json.h"

namespace qev::toolkit::zul {

// Holds the JSON library open over the JSON pool.
class JsonAllocator final : public Json::Allocator {
 public:
  static JsonAllocator& getInstance();

  int32_t initialize();
  int32_t terminate() { return library_.terminate(); }

  // 0 or the JSON library's code. Any thread may parse, into a value of its own.
  static int32_t parse(std::string_view text, Json::Value* out);

  void* allocate(size_t size, void* userData) override;
  void deallocate(void* block, void* userData) override;
  void notifyError(int32_t code, size_t size, void* userData) override;

 private:
  Json::Initializer library_;
};

}  // namespace qev::toolkit::zul
