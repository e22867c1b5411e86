#include "services/common/path_builder.h"

#include <algorithm>

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
constexpr std::string_view kUnreservedMarks = "-._~";

bool hasDotSegment(std::string_view url) {
  const std::string_view path = url.substr(0, url.find('?'));
  return path.ends_with("/.") || path.ends_with("/..") ||
         path.find("/./") != std::string_view::npos || path.find("/../") != std::string_view::npos;
}

}  // namespace

int32_t PathBuilder::result() const {
  RETURN_IF_FAILED(firstFailure());
  return require(!hasDotSegment(text()));
}

int32_t PathBuilder::store(std::string_view bytes) {
  const size_t length = length_ + bytes.size();
  RETURN_IF_FAILED(require(length <= kMaxLength && length < buffer_.size()));
  std::ranges::copy(bytes, buffer_.begin() + length_);
  length_ = length;
  buffer_[length_] = '\0';
  return kOk;
}

void PathBuilder::putEscaped(unsigned char byte) {
  const char escape[] = {'%', kHexDigits[byte / 16], kHexDigits[byte % 16]};
  put({escape, sizeof(escape)});
}

bool PathBuilder::needsEscape(unsigned char byte) const {
  const bool isAlphanumeric =
      (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
  return !isAlphanumeric && kUnreservedMarks.find(byte) == std::string_view::npos;
}

}  // namespace qev::toolkit::zul
