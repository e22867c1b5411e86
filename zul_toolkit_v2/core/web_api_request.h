// What a service hands to WebApiContextManager::executeRequest, and what it gets back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qev::toolkit::zul {

// Separates the parts of every multipart body.
inline constexpr std::string_view kMultipartBoundary = "7341db8eb3e39bdb87a19a069106223c";

enum class HttpMethod : uint32_t { kNone = 0, kGet = 1, kPost = 2, kPut = 3, kDelete = 4 };

enum class ContentType : uint32_t {
  kNone = 0,
  kJson = 1,
  kMultipartMixed = 2,
  kMultipartFormQuoted = 3,  // a line break, then the boundary in quotation marks
  kJpeg = 4,
  kOctetStream = 5,
  kMultipartForm = 6,
};

// Every text is terminated.
struct WebApiRequest {
  const void* body = nullptr;
  HttpMethod method = HttpMethod::kNone;
  ContentType contentType = ContentType::kNone;  // read only when there is a body
  uint64_t bodySize = 0;
  char apiGroup[33] = {};
  char path[4097] = {};       // with the query
  char headerName[128] = {};  // of one extra header; empty for none
  char headerValue[128] = {};
};

struct WebApiResult {
  const char* body = nullptr;  // terminated; valid until the next exchange
  uint64_t size = 0;
  char cacheMaxAge[128] = {};  // what follows "max-age=" in the reply's Cache-Control header
};

}  // namespace qev::toolkit::zul
