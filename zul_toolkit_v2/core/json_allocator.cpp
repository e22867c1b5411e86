/*
 * Opens the JSON library with this object as its allocator, so that the memory it asks for comes
 * from the JSON pool. MemoryManager must therefore be initialised first. Errors that the library
 * reports are printed and change no state.
 */
#include "core/json_allocator.h"

#include "core/memory_manager.h"
#include "qev/platform/libc.h"

namespace qev::toolkit::zul {
namespace {

constexpr uint64_t kFileBufferSize = 5120;

}  // namespace

JsonAllocator& JsonAllocator::getInstance() {
  static JsonAllocator instance;
  return instance;
}

int32_t JsonAllocator::initialize() {
  // userData stays null because the methods below ignore it: the pool is reached through static
  // functions.
  const Json::AllocatorConfig config = {
      .allocator = this, .userData = nullptr, .fileBufferSize = kFileBufferSize};
  return library_.initialize(config, Json::kGeometricGrowth);
}

int32_t JsonAllocator::parse(std::string_view text, Json::Value* out) {
  return Json::Parser::parseFromMemory(*out, text.data(), text.size());
}

void* JsonAllocator::allocate(size_t size, void* /*userData*/) {
  return MemoryManager::allocateJson(size);
}

void JsonAllocator::deallocate(void* block, void* /*userData*/) {
  MemoryManager::deallocateJson(block);
}

void JsonAllocator::notifyError(int32_t code, size_t size, void* /*userData*/) {
  // Running out of memory gets its own message, as the game can cure it with a larger JSON pool.
  // The casts match the types that the format strings expect.
  if (code == QEV_JSON_ERROR_NOMEM) {
    libc::print(
        "[ZulToolkit2] Json allocate Fail. Not enough Memory. Provide more on ZulToolkit2 Init. "
        "size = %ld\n",
        static_cast<long>(size));
  } else {
    libc::print("[ZulToolkit2] unknown error in Json [%#x]\n", static_cast<uint32_t>(code));
  }
}

}  // namespace qev::toolkit::zul
