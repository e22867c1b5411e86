// In order: the context, its engine's heap, the draw buffer and the constant buffer. Our shaders
// read no table from the heap, so it is never touched.

#include "src/work_memory.h"

#include <cstddef>
#include <new>

#include "src/quad_renderer.h"

namespace qev::s3d {
namespace {

constexpr uint32_t kRingEntries = 16;
constexpr uint32_t kCommandBufferBytes = 8192;

uint32_t heapSize() {
  constexpr uint32_t kDword = sizeof(uint32_t);
  return (gpu::ConstantUpdateEngine::computeHeapSize(kRingEntries) + kDword - 1) / kDword * kDword;
}

void recordInitialState(gpu::GraphicsContext* context) {
  // The game may just have written the picture, and the shaders' memory.
  constexpr uint32_t kTextureCaches = 0x38;
  constexpr uint32_t kInvalidateShaderCaches = 0x28000000;
  constexpr uint32_t kNormalColorOutput = 1;
  constexpr uint8_t kCopy = 0xCC;
  context->insertInitialState();
  context->flushAndInvalidateCaches(kTextureCaches, kInvalidateShaderCaches, /*engine=*/true);
  context->setCbControl(kNormalColorOutput, kCopy);
  context->setPrimitiveType(kTriangleList);
}

}  // namespace

uint64_t workMemorySize() {
  return gpu::kGraphicsContextBytes + heapSize() + 2 * kCommandBufferBytes;
}

gpu::GraphicsContext* beginFrame(void* workMemory) {
  std::byte* const heap = static_cast<std::byte*>(workMemory) + gpu::kGraphicsContextBytes;
  std::byte* const drawBuffer = heap + heapSize();
  std::byte* const constantBuffer = drawBuffer + kCommandBufferBytes;

  auto* const context = new (workMemory) gpu::GraphicsContext;
  context->init(heap, kRingEntries, drawBuffer, kCommandBufferBytes, constantBuffer,
                kCommandBufferBytes);
  context->reset();
  recordInitialState(context);
  return context;
}

}  // namespace qev::s3d
