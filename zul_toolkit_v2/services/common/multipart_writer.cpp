#include "services/common/multipart_writer.h"

#include "core/web_api_request.h"

namespace qev::toolkit::zul {
namespace {

// Covers a part's delimiter line and headers, and its share of the closing delimiter.
constexpr size_t kFramingPerPart = 256;

}  // namespace

bool holdsMultipartDelimiter(std::string_view content) {
  for (size_t at = content.find(kMultipartBoundary); at != std::string_view::npos;
       at = content.find(kMultipartBoundary, at + 1)) {
    if (content.substr(0, at).ends_with("--")) {
      return true;
    }
  }
  return false;
}

// A sum that wraps only reserves too little; the absurd part then fails when it is added.
void MultipartWriter::reserveFor(std::initializer_list<size_t> contentSizes) {
  size_t size = 0;
  for (const size_t contentSize : contentSizes) {
    size += contentSize + kFramingPerPart;
  }
  body_.reserve(size);
}

void MultipartWriter::addJson(std::string_view description, const BodyWriter& json) {
  body_.failIf(json.result());
  beginPart();
  body_.append(
      "Content-Type:application/json; charset=utf-8\r\n"
      "Content-Description:%s\r\n"
      "Content-Length:%lu\r\n",
      Verbatim{description}, json.bytes().size());
  endPart(json.bytes());
}

void MultipartWriter::addAttachment(std::string_view type, std::string_view description,
                                    std::string_view content) {
  beginPart();
  body_.append(
      "Content-Type:%s\r\n"
      "Content-Description:%s\r\n"
      "Content-Disposition:attachment\r\n"
      "Content-Length:%lu\r\n",
      Verbatim{type}, Verbatim{description}, content.size());
  endPart(content);
}

void MultipartWriter::addFormField(std::string_view type, std::string_view name,
                                   std::string_view content) {
  beginPart();
  body_.append(
      "Content-Length: %lu\r\n"
      "Content-Disposition: form-data; name=\"%s\"\r\n"
      "Content-Type: %s\r\n",
      content.size(), Verbatim{name}, Verbatim{type});
  endPart(content);
}

const BodyWriter& MultipartWriter::finish() {
  body_.append("--%s--", kMultipartBoundary);
  return body_;
}

void MultipartWriter::beginPart() { body_.append("--%s\r\n", kMultipartBoundary); }

void MultipartWriter::endPart(std::string_view content) {
  addEmptyLine();
  body_.appendBytes(content);
  addEmptyLine();
  // Searched only once it is known to fit, so that an absurd size fails before anything is read.
  if (body_.result() == kOk) {
    body_.failIf(require(!holdsMultipartDelimiter(content)));
  }
}

}  // namespace qev::toolkit::zul
