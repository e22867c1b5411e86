// Buffer is the descriptor through which GPU programs read and write linear memory.
//
//   Buffer positions;
//   positions.initAsVertexBuffer(address, format, sizeof(Vertex), vertexCount);
//
// Each builder writes all four words and cannot fail. Addresses are GPU byte addresses, of which 44
// bits are kept; strides keep 14 bits. The descriptor does not own the memory that it describes.

#pragma once

#include <array>
#include <cstdint>

#include "qev/gpu/bit_field.h"
#include "qev/gpu/data_format.h"

namespace qev::gpu {

struct Buffer {
  using BaseAddressLow = BitField<0, 0, 32>;
  using BaseAddressHigh = BitField<1, 0, 12>;
  using MemoryTypeHigh = BitField<1, 12, 2>;  // bits 5-6 of the memory type
  using MemoryTypeLow = BitField<1, 14, 2>;   // bits 0-1
  using Stride = BitField<1, 16, 14>;
  using SwizzleEnable = BitFlag<1, 31>;
  using NumRecords = BitField<2, 0, 32>;  // bytes when the stride is 0
  using Selectors = BitField<3, 0, 12>;
  using NumberFormat = BitField<3, 12, 3, ChannelType>;
  using Format = BitField<3, 15, 4, SurfaceFormat>;
  using ElementSize = BitField<3, 19, 2>;  // 2 << n bytes
  using IndexStride = BitField<3, 21, 2>;  // 8 << n records
  using AddThreadId = BitFlag<3, 23>;
  using MemoryTypeMiddle = BitField<3, 27, 3>;  // bits 2-4

  // `count` records of `format`: `stride` bytes apart, or packed tightly.
  void initAsVertexBuffer(uint64_t address, DataFormat format, uint32_t stride, uint32_t count);
  void initAsDataBuffer(uint64_t address, DataFormat format, uint32_t count);

  // `count` records that each begin with one float.
  void initAsFloatBuffer(uint64_t address, uint32_t stride, uint32_t count);

  // Records of four floats; `bytes` is rounded up to a whole record.
  void initAsConstantBuffer(uint64_t address, uint32_t bytes);

  void initAsByteBuffer(uint64_t address, uint32_t bytes);

  // The rings through which the tessellation, export, geometry and vertex stages hand data on.
  void initAsTessFactorBuffer(uint64_t address, uint32_t bytes);
  void initAsEsGsWriteBuffer(uint64_t address, uint32_t bytes);
  void initAsEsGsReadBuffer(uint64_t address, uint32_t bytes);
  void initAsGsVsReadBuffer(uint64_t address, uint32_t bytes);

  // Output stream 0 to 3 of the geometry stage. The streams follow one another in the ring at
  // `address`; `vertexSizes` gives the dwords of a vertex for streams 0 to `stream`.
  void initAsGsVsWriteBuffer(uint64_t address, uint32_t stream, const uint32_t* vertexSizes,
                             uint32_t maxVertexCount);

  // One record of `stride` bytes for each thread.
  void initAsPerThreadBuffer(uint64_t address, uint32_t stride);

  // A format that buffers cannot hold is stored with the invalid surface format. They hold k8 to
  // k32_32_32_32 with the channel types up to kFloat, but k10_11_11 and k11_11_10 only as kFloat.
  void setDataFormat(DataFormat format);
  DataFormat getDataFormat() const;

  // The memory type has seven bits: a kind in bits 0, 1 and 4, flag A in bits 2-3 and flag B in
  // bits 5-6.
  void setResourceMemoryType(uint32_t type);
  void setResourceMemoryTypeFields(uint32_t kind, bool flagA, bool flagB);
  uint32_t getResourceMemoryType() const;

  std::array<uint32_t, 4> words;
};
static_assert(sizeof(Buffer) == 16);

}  // namespace qev::gpu
