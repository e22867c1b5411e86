#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/memory_manager.h"
#include "services/common/template_writer.h"

namespace qev::toolkit::zul {

// Any bytes, in the form that the writers take.
inline std::string_view bytesOf(const void* data, size_t size) {
  return {static_cast<const char*>(data), size};
}

// Builds a request body in the library pool, whole however long it gets. Every text is escaped as
// the content of a JSON string; the quotation marks are the template's.
//
//   BodyWriter body;
//   body.append(R"({"message":"%s","to":[)", request.message);
//   body.appendAccountIds(recipients);
//   body.append("]}");
class BodyWriter final : public TemplateWriter {
 public:
  void appendBytes(std::string_view bytes) { put(bytes); }
  void appendBase64(std::span<const uint8_t> data);

  // Makes room for a body of this size at once, with none to spare.
  void reserve(size_t size) { failIf(growTo(size)); }

  // FAILED_TO_ALLOCATE when the pool could not hold the body.
  int32_t result() const { return firstFailure(); }

  std::string_view bytes() const { return {buffer_.get(), size_}; }

 private:
  int32_t store(std::string_view bytes) override;
  void putEscaped(unsigned char byte) override;
  bool needsEscape(unsigned char byte) const override;

  int32_t growTo(size_t capacity);

  PoolBlock<char> buffer_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace qev::toolkit::zul
