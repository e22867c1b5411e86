#include "services/common/body_writer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/base64.h"

namespace qev::toolkit::zul {
namespace {

constexpr size_t kMaxBodySize = std::numeric_limits<ptrdiff_t>::max();

// Room beyond what is needed. A quarter more keeps growth geometric, without doubling a body that
// has just taken in a megabyte of data.
constexpr size_t kSpareBytes = 512;
constexpr size_t kSpareFraction = 4;

constexpr unsigned char kFirstPrintable = 0x20;
constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kShortEscaped = "\"\\\b\f\n\r\t";
constexpr std::string_view kShortEscapes = "\"\\bfnrt";

}  // namespace

void BodyWriter::appendBase64(std::span<const uint8_t> data) {
  char* text = nullptr;
  int32_t blockSize = 0;
  const int32_t length =
      base64Encode(data.data(), static_cast<int32_t>(data.size()), &text, &blockSize);
  const PoolBlock<char> encoded(text);
  failIf(length);
  if (length > 0) {
    put(bytesOf(encoded.get(), length));
  }
}

int32_t BodyWriter::growTo(size_t capacity) {
  if (capacity <= capacity_) {
    return kOk;
  }
  PoolBlock<char> buffer(static_cast<char*>(MemoryManager::allocate(capacity)));
  RETURN_IF_FAILED(requireAllocated(buffer));
  std::ranges::copy(bytes(), buffer.get());
  buffer_ = std::move(buffer);
  capacity_ = capacity;
  return kOk;
}

int32_t BodyWriter::store(std::string_view bytes) {
  RETURN_IF_FAILED(
      require(bytes.size() <= kMaxBodySize - size_, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
  if (const size_t size = size_ + bytes.size(); size > capacity_) {
    RETURN_IF_FAILED(growTo(size + size / kSpareFraction + kSpareBytes));
  }
  std::ranges::copy(bytes, buffer_.get() + size_);
  size_ += bytes.size();
  return kOk;
}

void BodyWriter::putEscaped(unsigned char byte) {
  if (const size_t index = kShortEscaped.find(byte); index != std::string_view::npos) {
    const char escape[] = {'\\', kShortEscapes[index]};
    put({escape, sizeof(escape)});
  } else {
    const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte / 16], kHexDigits[byte % 16]};
    put({escape, sizeof(escape)});
  }
}

bool BodyWriter::needsEscape(unsigned char byte) const {
  return byte < kFirstPrintable || byte == '"' || byte == '\\';
}

}  // namespace qev::toolkit::zul
