#pragma once

#include <cstdint>
#include <span>

#include "gpu/bits.h"

namespace qev::host::software_gpu {

// The four scalar registers through which a program sees a buffer.
struct BufferDescriptor {
  explicit BufferDescriptor(std::span<const uint32_t> words)
      : base(join(words[0], Bits{0, 12}(words[1]))),
        stride(Bits{16, 14}(words[1])),
        swizzled(Bits{31}(words[1]) != 0),
        records(words[2]),
        selectors(Bits{0, 12}(words[3])),
        numberFormat(Bits{12, 3}(words[3])),
        dataFormat(Bits{15, 4}(words[3])),
        addsThreadId(Bits{23}(words[3]) != 0) {}

  // Outside the buffer a load gives zero and a store does nothing.
  bool holds(uint32_t index, uint64_t offset) const {
    return stride != 0 ? index + offset / stride < records : offset < records;
  }

  uint64_t addressOf(uint32_t index, uint64_t offset) const {
    return base + uint64_t{index} * stride + offset;
  }

  uint64_t base;
  uint32_t stride;
  bool swizzled;
  uint32_t records;  // Bytes when the stride is 0.
  uint32_t selectors;
  uint32_t numberFormat;
  uint32_t dataFormat;
  bool addsThreadId;
};

}  // namespace qev::host::software_gpu
