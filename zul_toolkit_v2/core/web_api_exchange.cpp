// One HTTP exchange, from the descriptor to the reply in the receive buffer.
#include <charconv>
#include <new>
#include <span>
#include <string_view>

#include "core/result.h"
#include "core/scope_guard.h"
#include "core/text.h"
#include "core/web_api_context_manager.h"
#include "qev/platform/rtc.h"
#include "qev/platform/web_api.h"

namespace qev::toolkit::zul {
namespace {

constexpr std::string_view kMaxAgePrefix = "max-age=";
constexpr size_t kRateLimitTextSize = 64;

// Null for a number that is no content type.
const char* mimeTypeOf(ContentType type) {
  // There is no default case: kNone and any number outside the enum both end at the null below,
  // which createPlatformRequest refuses when there is a body.
  switch (type) {
    case ContentType::kJson:
      return "application/json; charset=utf-8";
    // The three multipart texts repeat kMultipartBoundary as a literal. They have to change
    // together with it, or the receiver cannot find the parts.
    case ContentType::kMultipartMixed:
      return "multipart/mixed; boundary=\"7341db8eb3e39bdb87a19a069106223c\"";
    case ContentType::kMultipartFormQuoted:
      return "multipart/form-data;\r\nboundary=\"7341db8eb3e39bdb87a19a069106223c\"";
    case ContentType::kJpeg:
      return "image/jpeg";
    case ContentType::kOctetStream:
      return "application/octet-stream";
    case ContentType::kMultipartForm:
      return "multipart/form-data; boundary=7341db8eb3e39bdb87a19a069106223c";
    case ContentType::kNone:
      break;
  }
  return nullptr;
}

int32_t createPlatformRequest(int32_t userContextId, const WebApiRequest& request,
                              int64_t* platformRequestId) {
  // Checks the upper end only. kNone would pass, so executeRequest has to refuse it first.
  RETURN_IF_FAILED(require(request.method <= HttpMethod::kDelete));
  // A line break would let the value add headers of its own.
  RETURN_IF_FAILED(
      require(textOf(request.headerValue).find_first_of("\r\n") == std::string_view::npos));

  // Without a body the content type is neither checked nor passed on, so a request may then leave
  // it at any value.
  const bool hasBody = request.body != nullptr && request.bodySize != 0;
  const web_api::ContentParameter content = {request.bodySize, mimeTypeOf(request.contentType)};
  RETURN_IF_FAILED(require(!hasBody || content.contentType != nullptr));

  // The platform's numbers are one lower: kGet, 1 here, becomes 0 there. kNone would wrap around
  // to the largest uint32_t.
  const auto method = static_cast<web_api::Method>(static_cast<uint32_t>(request.method) - 1);
  return web_api::createRequest(userContextId, request.apiGroup, request.path, method,
                                hasBody ? &content : nullptr, platformRequestId);
}

// The value of a reply's header, kept in `buffer`; empty when it cannot be had.
std::string_view readHeader(int64_t platformRequestId, const char* name, std::span<char> buffer) {
  size_t length = 0;
  // A failed call and a header of length 0 both give the empty view, so callers have a single case
  // to handle. A view with text points into the caller's buffer and must not outlive it.
  if (web_api::getResponseHeaderValueLength(platformRequestId, name, &length) < 0 || length == 0 ||
      web_api::getResponseHeaderValue(platformRequestId, name, buffer.data(), buffer.size()) < 0) {
    return {};
  }
  return textOf(buffer);
}

void readCacheMaxAge(int64_t platformRequestId, WebApiResult& result) {
  char buffer[sizeof(result.cacheMaxAge)] = {};
  const std::string_view value = readHeader(platformRequestId, "Cache-Control", buffer);
  // In "public, max-age=60" the prefix is found at 8 and is 8 long, so the text from 16 on, "60",
  // is kept. Directives after it are kept too.
  const size_t prefix = value.find(kMaxAgePrefix);
  const bool found = prefix != std::string_view::npos;
  copyText(result.cacheMaxAge, found ? value.substr(prefix + kMaxAgePrefix.size()) : "");
}

int32_t getSecondsSince1970(int64_t* seconds) {
  rtc::Tick tick = 0;
  rtc::DateTime dateTime{};
  RETURN_IF_FAILED(rtc::getCurrentTick(&tick));
  RETURN_IF_FAILED(rtc::tickToDateTime(tick, &dateTime));
  return rtc::dateTimeToSeconds(&dateTime, seconds);
}

}  // namespace

int32_t WebApiContextManager::executeRequest(const WebApiRequest& request, WebApiResult* result,
                                             RequestMessage* message) {
  RETURN_IF_FAILED(require(receiveBuffer_ != nullptr, kErrorWebApiNotInitialized));
  RETURN_IF_FAILED(
      require(request.method != HttpMethod::kNone && result != nullptr && message != nullptr));
  const int32_t userContextId = getUserContext(&message->request->userId);
  RETURN_IF_FAILED(userContextId);

  int64_t platformRequestId = 0;
  RETURN_IF_FAILED(createPlatformRequest(userContextId, request, &platformRequestId));
  // From here on, every early return deletes the platform's request.
  ScopeGuard deletePlatformRequest([&] { return web_api::deleteRequest(platformRequestId); });
  // Set before sending, so that an abort can reach the exchange while it is under way.
  message->status.setHandle(platformRequestId);

  RETURN_IF_FAILED(send(platformRequestId, request, message->response));
  RETURN_IF_FAILED(receive(platformRequestId, *result));
  // Deleting here instead of on leaving the scope lets a failed deletion become the result of the
  // exchange.
  return deletePlatformRequest.releaseNow();
}

int32_t WebApiContextManager::send(int64_t platformRequestId, const WebApiRequest& request,
                                   ResponseBase* response) {
  // The platform writes an error reply straight into the record that the response may come to own.
  void* block = GameHeap::allocate(sizeof(ServerError));
  // The record is allocated for every exchange, since the platform needs its buffer before the
  // outcome is known. Without memory nothing is sent.
  RETURN_IF_FAILED(requireAllocated(block));
  auto* error = ::new (block) ServerError();
  ScopeGuard freeError([&] { GameHeap::deallocate(error, sizeof(ServerError)); });

  if (request.headerName[0] != '\0') {
    RETURN_IF_FAILED(
        web_api::addRequestHeader(platformRequestId, request.headerName, request.headerValue));
  }
  // The capacity is one less than the field, which keeps the platform from writing over the last
  // byte, the terminator's.
  web_api::ResponseInformation information = {.httpStatus = 0,
                                              .errorBuffer = error->body,
                                              .errorBufferCapacity = sizeof(error->body) - 1,
                                              .errorDataSize = 0};
  const uint64_t bodySize = request.body != nullptr ? request.bodySize : 0;
  const int32_t result =
      web_api::sendRequest(platformRequestId, request.body, bodySize, &information);
  // A failure without error data leaves no ServerError, only the code that is returned.
  if (result < 0 && information.errorDataSize != 0) {
    parseRateLimit(platformRequestId, error);
    error->statusCode = information.httpStatus;
    // Once the response has accepted the record, freeing it here would leave the response with a
    // dangling pointer. If it declines, the guard frees the record, and the caller still gets the
    // code from sending.
    if (response->setServerError(error) == kOk) {
      freeError.dismiss();
    }
  }
  return result;
}

// The header gives the time, in seconds since 1970, at which the next request is allowed.
void WebApiContextManager::parseRateLimit(int64_t platformRequestId, ServerError* record) {
  char buffer[kRateLimitTextSize] = {};
  const std::string_view text = readHeader(platformRequestId, "X-RateLimit-Next-Available", buffer);
  int64_t now = 0;
  // Without the header or the clock, retryAfter keeps its initial value.
  if (text.empty() || getSecondsSince1970(&now) < 0) {
    return;
  }
  int64_t nextAvailable = 0;
  // Reads the leading digits and ignores what follows them. Text that is no number, or one too
  // large for int64_t, sets an error code.
  const auto parsed = std::from_chars(text.data(), text.data() + text.size(), nextAvailable);
  if (parsed.ec == std::errc() && nextAvailable > now) {
    // With now at 1000 and a header of "1060", this gives 60. A time that has passed never gets
    // here, so the difference cannot wrap below zero.
    record->retryAfter = static_cast<uint64_t>(nextAvailable) - static_cast<uint64_t>(now);
  }
}

int32_t WebApiContextManager::receive(int64_t platformRequestId, WebApiResult& result) {
  // Reading into the terminator's byte as well tells a reply that fits exactly from a longer one.
  size_t size = 0;
  // The initial 1 only lets the loop start; it is overwritten before anything is added to size. A
  // read of 0 bytes marks the end of the reply.
  for (int32_t count = 1; count != 0; size += count) {
    // A reply of exactly kMaxReplySize passes, and the next read, with room for one byte, returns
    // 0. One byte more fails here. Without this check the next read would have no room, and its 0
    // would look like the end of the reply.
    RETURN_IF_FAILED(require(size <= kMaxReplySize, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE));
    count = web_api::readData(platformRequestId, receiveBuffer_ + size, kMaxReplySize + 1 - size);
    RETURN_IF_FAILED(count);
  }
  // The last pass has checked size, so the terminator lands at index kMaxReplySize at most, the
  // buffer's last byte. An empty reply becomes an empty text.
  receiveBuffer_[size] = '\0';
  result.body = receiveBuffer_;
  result.size = size;
  // The header has to be read before executeRequest deletes the platform's request.
  readCacheMaxAge(platformRequestId, result);
  return kOk;
}

}  // namespace qev::toolkit::zul
