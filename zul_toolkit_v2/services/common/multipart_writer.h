#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "services/common/body_writer.h"

namespace qev::toolkit::zul {

// Whether a MultipartWriter would refuse this content.
bool holdsMultipartDelimiter(std::string_view content);

// Builds a multipart body around kMultipartBoundary. Each part is its delimiter line, its headers,
// an empty line, its content and a line break. Content that holds the delimiter could forge further
// parts, and fails the body with INCORRECT_ARGUMENTS.
//
//   MultipartWriter parts;
//   parts.addJson("invitation-request", json);
//   parts.addAttachment("application/octet-stream", "invitation-data", bytesOf(data, size));
//   call.setBody(ContentType::kMultipartMixed, parts.finish());
//
// Types, descriptions and names are the toolkit's own texts, and are written as they are.
class MultipartWriter {
 public:
  // Sizes the body for parts with contents of these sizes, so that each is copied only once.
  void reserveFor(std::initializer_list<size_t> contentSizes);

  // Parts of a multipart/mixed body. A failure of `json` becomes the body's.
  void addJson(std::string_view description, const BodyWriter& json);
  void addAttachment(std::string_view type, std::string_view description, std::string_view content);

  // A part of a multipart/form-data body.
  void addFormField(std::string_view type, std::string_view name, std::string_view content);

  // After the part added last, and not counted in its length.
  void addEmptyLine() { body_.append("\r\n"); }

  // Writes the closing delimiter.
  const BodyWriter& finish();

 private:
  void beginPart();
  void endPart(std::string_view content);

  BodyWriter body_;
};

}  // namespace qev::toolkit::zul
