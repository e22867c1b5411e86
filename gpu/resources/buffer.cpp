#include "qev/gpu/buffer.h"

#include <numeric>

#include "addressing/arithmetic.h"
#include "resources/memory_type.h"

namespace qev::gpu {
namespace {

using enum Selector;

constexpr DataFormat kOneFloat =
    DataFormat::build(SurfaceFormat::k32, ChannelType::kFloat, kX, kZero, kZero, kOne);
constexpr DataFormat kFourFloats =
    DataFormat::build(SurfaceFormat::k32_32_32_32, ChannelType::kFloat, kX, kY, kZ, kW);
constexpr DataFormat kOneByte =
    DataFormat::build(SurfaceFormat::k8, ChannelType::kUint, kX, kZero, kZero, kZero);

constexpr uint32_t kConstantRecordBytes = 16;
constexpr uint32_t kThreadsPerWave = 64;
constexpr uint32_t kUnboundedRecords = 0xFFFFFFC0;  // as many whole waves as the field holds

constexpr uint32_t kElementSize4 = 1;
constexpr uint32_t kIndexStride16 = 1;
constexpr uint32_t kIndexStride64 = 3;

struct BufferShape {
  DataFormat format = kOneFloat;
  uint32_t stride = 0;
  uint32_t numRecords = 0;
  uint32_t memoryType = memory_type::kDefault;
};

Buffer describe(uint64_t address, const BufferShape& shape) {
  Buffer buffer{};
  Buffer::BaseAddressLow::set(buffer.words, static_cast<uint32_t>(address));
  Buffer::BaseAddressHigh::set(buffer.words, static_cast<uint32_t>(address >> 32));
  Buffer::Stride::set(buffer.words, shape.stride);
  Buffer::NumRecords::set(buffer.words, shape.numRecords);
  buffer.setDataFormat(shape.format);
  buffer.setResourceMemoryType(shape.memoryType);
  return buffer;
}

// Interleaves the dwords of neighbouring threads, so that a wave's stores fall side by side.
void interleaveThreads(Buffer& buffer, uint32_t indexStride) {
  Buffer::SwizzleEnable::set(buffer.words, true);
  Buffer::ElementSize::set(buffer.words, kElementSize4);
  Buffer::IndexStride::set(buffer.words, indexStride);
  Buffer::AddThreadId::set(buffer.words, true);
}

bool isBufferFormat(DataFormat format) {
  const SurfaceFormat surface = format.getSurfaceFormat();
  if (surface == SurfaceFormat::k10_11_11 || surface == SurfaceFormat::k11_11_10) {
    return format.getChannelType() == ChannelType::kFloat;
  }
  return surface <= SurfaceFormat::k32_32_32_32 && format.getChannelType() <= ChannelType::kFloat;
}

}  // namespace

void Buffer::initAsVertexBuffer(uint64_t address, DataFormat format, uint32_t stride,
                                uint32_t count) {
  *this = describe(address, {.format = format, .stride = stride, .numRecords = count});
}

void Buffer::initAsDataBuffer(uint64_t address, DataFormat format, uint32_t count) {
  initAsVertexBuffer(address, format, format.getBytesPerTexel(), count);
}

void Buffer::initAsFloatBuffer(uint64_t address, uint32_t stride, uint32_t count) {
  initAsVertexBuffer(address, kOneFloat, stride, count);
}

void Buffer::initAsConstantBuffer(uint64_t address, uint32_t bytes) {
  const uint64_t count = divideRoundingUp(bytes, kConstantRecordBytes);
  initAsDataBuffer(address, kFourFloats, static_cast<uint32_t>(count));
}

void Buffer::initAsByteBuffer(uint64_t address, uint32_t bytes) {
  *this = describe(address, {.format = kOneByte, .numRecords = bytes});
}

void Buffer::initAsTessFactorBuffer(uint64_t address, uint32_t bytes) {
  *this = describe(address, {.numRecords = bytes, .memoryType = memory_type::kTessFactors});
}

void Buffer::initAsEsGsWriteBuffer(uint64_t address, uint32_t bytes) {
  initAsEsGsReadBuffer(address, bytes);
  interleaveThreads(*this, kIndexStride64);
}

void Buffer::initAsEsGsReadBuffer(uint64_t address, uint32_t bytes) {
  *this = describe(address, {.numRecords = bytes, .memoryType = memory_type::kRing});
}

void Buffer::initAsGsVsReadBuffer(uint64_t address, uint32_t bytes) {
  initAsEsGsReadBuffer(address, bytes);
}

void Buffer::initAsGsVsWriteBuffer(uint64_t address, uint32_t stream, const uint32_t* vertexSizes,
                                   uint32_t maxVertexCount) {
  const uint64_t bytesPerVertexDword = uint64_t{maxVertexCount} * sizeof(uint32_t);
  const uint64_t earlierDwords = std::accumulate(vertexSizes, vertexSizes + stream, uint64_t{0});
  const uint64_t offset = kThreadsPerWave * bytesPerVertexDword * earlierDwords;
  const auto stride = static_cast<uint32_t>(bytesPerVertexDword * vertexSizes[stream]);
  *this =
      describe(address + offset,
               {.stride = stride, .numRecords = kThreadsPerWave, .memoryType = memory_type::kRing});
  interleaveThreads(*this, kIndexStride16);
}

void Buffer::initAsPerThreadBuffer(uint64_t address, uint32_t stride) {
  *this = describe(
      address,
      {.stride = stride, .numRecords = kUnboundedRecords, .memoryType = memory_type::kRing});
  AddThreadId::set(words, true);
}

void Buffer::setDataFormat(DataFormat format) {
  Selectors::set(words, DataFormat::Selectors::get(format.value));
  NumberFormat::set(words, format.getChannelType());
  Format::set(words, isBufferFormat(format) ? format.getSurfaceFormat() : SurfaceFormat::kInvalid);
}

DataFormat Buffer::getDataFormat() const {
  return DataFormat::build(Format::get(words), NumberFormat::get(words), Selectors::get(words));
}

void Buffer::setResourceMemoryType(uint32_t type) {
  MemoryTypeLow::set(words, type);
  MemoryTypeMiddle::set(words, type >> 2);
  MemoryTypeHigh::set(words, type >> 5);
}

void Buffer::setResourceMemoryTypeFields(uint32_t kind, bool flagA, bool flagB) {
  setResourceMemoryType(memory_type::fromFields(kind, flagA, flagB));
}

uint32_t Buffer::getResourceMemoryType() const {
  return MemoryTypeLow::get(words) | MemoryTypeMiddle::get(words) << 2 |
         MemoryTypeHigh::get(words) << 5;
}

}  // namespace qev::gpu
