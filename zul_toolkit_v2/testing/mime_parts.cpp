#include "testing/mime_parts.h"

#include <stdexcept>

namespace qev::toolkit::zul::test {
namespace {

// Returns what comes before `mark`, and removes both from `rest`.
std::string_view takeUntil(std::string_view& rest, std::string_view mark) {
  const size_t at = rest.find(mark);
  if (at == std::string_view::npos) {
    throw std::invalid_argument("The multipart body lacks a delimiter or a header");
  }
  const std::string_view before = rest.substr(0, at);
  rest.remove_prefix(at + mark.size());
  return before;
}

}  // namespace

std::map<std::string, std::string> splitMultipart(std::string_view contentType,
                                                  std::string_view body) {
  takeUntil(contentType, "boundary=\"");
  const std::string delimiter = "--" + std::string(takeUntil(contentType, "\""));

  std::map<std::string, std::string> parts;
  takeUntil(body, delimiter);
  while (!body.starts_with("--")) {
    std::string_view content = takeUntil(body, "\r\n" + delimiter);
    std::string_view headers = takeUntil(content, "\r\n\r\n");
    takeUntil(headers, "\r\nContent-Description:");
    parts.emplace(headers.substr(0, headers.find("\r\n")), content);
  }
  return parts;
}

}  // namespace qev::toolkit::zul::test
