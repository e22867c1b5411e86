/*
 * Builds model bytes in memory: fields are appended behind a header, and finish() returns a copy
 * with the total size near its front and at its end.
 */
#include "support/blob_writer.h"

namespace qev::face::test {

BlobWriter::BlobWriter(std::string_view kind, std::string_view format, std::string_view variant,
                       size_t payloadOffset) {
  // The first zero holds the place at offset 4 that resized() fills, provided that `kind` has four
  // characters.
  all(kind).i32(0).all(format).all(variant).i32(0);
  unread(payloadOffset - position());
}

BlobWriter& BlobWriter::unread(size_t count) {
  constexpr uint8_t kJunk = 0xa5;
  bytes_.resize(position() + count, kJunk);
  return *this;
}

BlobWriter& BlobWriter::alignTo(size_t multiple) {
  // The outer remainder gives 0 when already aligned: for a multiple of 8, position 13 adds 3
  // bytes and 16 none.
  return unread((multiple - position() % multiple) % multiple);
}

Blob BlobWriter::finish() const { return resized(bytes_, position() + sizeof(int32_t)); }

int32_t readI32(const uint8_t* blob, size_t offset) {
  int32_t value;
  std::memcpy(&value, blob + offset, sizeof(value));
  return value;
}

void writeI32(Blob& blob, size_t offset, int32_t value) {
  std::memcpy(&blob[offset], &value, sizeof(value));
}

Blob resized(Blob blob, size_t totalSize) {
  blob.resize(totalSize);
  writeI32(blob, kTotalSizeOffset, static_cast<int32_t>(totalSize));
  writeI32(blob, totalSize - sizeof(int32_t), static_cast<int32_t>(totalSize));
  return blob;
}

}  // namespace qev::face::test
