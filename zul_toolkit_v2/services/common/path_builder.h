#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "services/common/template_writer.h"

namespace qev::toolkit::zul {

// Builds a URL path with its query. Every text is percent-encoded, all but the unreserved bytes of
// RFC 3986, so that it stays within its one segment or query value.
class PathBuilder final : public TemplateWriter {
 public:
  static constexpr size_t kMaxLength = 4095;

  // Keeps the text in `buffer` terminated, given that it starts out empty.
  explicit PathBuilder(std::span<char> buffer) : buffer_(buffer) {}

  // INCORRECT_ARGUMENTS when the path did not fit, or has a segment "." or "..", which a server
  // would resolve to another resource.
  int32_t result() const;

  std::string_view text() const { return {buffer_.data(), length_}; }

 private:
  int32_t store(std::string_view bytes) override;
  void putEscaped(unsigned char byte) override;
  bool needsEscape(unsigned char byte) const override;

  std::span<char> buffer_;
  size_t length_ = 0;
};

}  // namespace qev::toolkit::zul
