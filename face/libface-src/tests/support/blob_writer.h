#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "support/pose_bounds.h"

namespace qev::face::test {

using Blob = std::vector<uint8_t>;

inline constexpr size_t kTotalSizeOffset = 4;
inline constexpr size_t kPreparedOffset = 16;
inline constexpr size_t kPayloadOffset = 32;

// Writes a model file of any format, field by field:
//
//   BlobWriter out("FACE", "PD33");
//   out.i32(count).unread(4).pointerField().all(values);
//   Blob blob = out.finish();
class BlobWriter {
 public:
  BlobWriter(std::string_view kind, std::string_view format, std::string_view variant = "----",
             size_t payloadOffset = kPayloadOffset);

  BlobWriter& u8(uint8_t value) { return put(value); }
  BlobWriter& i16(int16_t value) { return put(value); }
  BlobWriter& u16(uint16_t value) { return put(value); }
  BlobWriter& i32(int32_t value) { return put(value); }
  BlobWriter& i64(int64_t value) { return put(value); }
  BlobWriter& f32(float value) { return put(value); }
  BlobWriter& bounds(const PoseBounds& value) { return put(value); }

  // Each element in its own type.
  template <typename Range>
  BlobWriter& all(const Range& values) {
    for (const auto& value : values) {
      put(value);
    }
    return *this;
  }

  // These three write junk, so that a library that relies on it is found out.
  BlobWriter& unread(size_t count);
  BlobWriter& pointerField(size_t count = 1) { return unread(8 * count); }
  BlobWriter& alignTo(size_t multiple);

  size_t position() const { return bytes_.size(); }

  // Adds the size trailer.
  Blob finish() const;

 private:
  template <typename T>
  BlobWriter& put(const T& value) {
    const size_t offset = position();
    unread(sizeof(T));
    std::memcpy(&bytes_[offset], &value, sizeof(T));
    return *this;
  }

  Blob bytes_;
};

int32_t countOf(const auto& values) { return static_cast<int32_t>(values.size()); }

int32_t readI32(const uint8_t* blob, size_t offset);
void writeI32(Blob& blob, size_t offset, int32_t value);

// Cuts or pads the model to `totalSize`, at least 12, and makes its header and trailer agree.
Blob resized(Blob blob, size_t totalSize);

}  // namespace qev::face::test
