#include <cstring>

#include "transport.h"
#include "web_contexts.h"

namespace qev::inline platform::web_api {
namespace {

// Used by one thread at a time, except `aborted`.
struct Exchange {
  host::WebRequest request;
  uint64_t announcedBodySize = 0;
  std::atomic<bool> aborted = false;
  bool sent = false;
  std::optional<host::WebReply> reply;
  size_t bytesRead = 0;
};

struct Exchanges : host::HandleTable<Exchange, int64_t> {
  Exchanges() : HandleTable("web_api::request") {}
};

Exchanges& exchanges() { return host::immortal<Exchanges>(); }

bool isPath(std::string_view path) { return path.empty() || path.front() == '/'; }

bool isOneLine(const char* text) {
  return text != nullptr && std::strpbrk(text, "\r\n") == nullptr;
}

bool isSuccess(int32_t httpStatus) { return httpStatus >= 200 && httpStatus <= 299; }

// Enters a call that an abort ends, whether it comes before the call or while that is held.
int32_t enterAbortable(std::string_view name, const std::shared_ptr<Exchange>& exchange) {
  if (!exchange) {
    return kErrorInvalidId;
  }
  QEV_HOST_RETURN_IF_FAILED(host::enterInterruptibleCall(name, exchange->aborted));
  return exchange->aborted ? kErrorAborted : 0;
}

int32_t reportReply(const host::WebReply& reply, ResponseInformation* information) {
  const bool succeeded = isSuccess(reply.status);
  if (information != nullptr) {
    information->httpStatus = reply.status;
    information->errorDataSize =
        succeeded || information->errorBuffer == nullptr
            ? 0
            : reply.body.copy(information->errorBuffer, information->errorBufferCapacity);
  }
  return succeeded ? 0 : serverError(reply.status);
}

int32_t findResponseHeader(int64_t requestId, const char* name, std::string& value) {
  const std::shared_ptr<Exchange> exchange = exchanges().find(requestId);
  if (!exchange) {
    return kErrorInvalidId;
  }
  if (!exchange->reply) {
    return kErrorNotSent;
  }
  for (const auto& header : exchange->reply->headers) {
    if (host::isSameHeaderName(header.first, name)) {
      value = header.second;
      return 0;
    }
  }
  return kErrorHeaderNotFound;
}

}  // namespace

int32_t createRequest(int32_t userContextId, const char* apiGroup, const char* path, Method method,
                      const ContentParameter* content, int64_t* requestId) {
  QEV_HOST_ENTER("web_api::createRequest");
  if (!isOneLine(apiGroup) || !isOneLine(path) || !isPath(path) || method > Method::kDelete ||
      (content != nullptr && content->contentType == nullptr) || requestId == nullptr) {
    return kErrorInvalidArgument;
  }
  const auto user = host::webContexts().users.find(userContextId);
  if (!user) {
    return kErrorInvalidId;
  }
  auto exchange = std::make_shared<Exchange>();
  exchange->request = {
      .userId = user->userId, .method = method, .apiGroup = apiGroup, .path = path};
  if (content != nullptr) {
    exchange->request.contentType = content->contentType;
    exchange->announcedBodySize = content->contentLength;
  }
  *requestId = exchanges().add(std::move(exchange));
  return 0;
}

int32_t deleteRequest(int64_t requestId) {
  QEV_HOST_ENTER_RELIABLE("web_api::deleteRequest");
  return exchanges().remove(requestId) ? 0 : kErrorInvalidId;
}

int32_t addRequestHeader(int64_t requestId, const char* name, const char* value) {
  QEV_HOST_ENTER("web_api::addRequestHeader");
  if (!isOneLine(name) || !isOneLine(value)) {
    return kErrorInvalidArgument;
  }
  const std::shared_ptr<Exchange> exchange = exchanges().find(requestId);
  if (!exchange) {
    return kErrorInvalidId;
  }
  exchange->request.headers[name] = value;
  return 0;
}

int32_t sendRequest(int64_t requestId, const void* body, size_t bodySize,
                    ResponseInformation* information) {
  const std::shared_ptr<Exchange> exchange = exchanges().find(requestId);
  QEV_HOST_RETURN_IF_FAILED(enterAbortable("web_api::sendRequest", exchange));
  const size_t size = body == nullptr ? 0 : bodySize;
  if (size != exchange->announcedBodySize) {
    return kErrorInvalidArgument;
  }
  if (std::exchange(exchange->sent, true)) {
    return kErrorAlreadySent;
  }
  if (size != 0) {
    exchange->request.body.assign(static_cast<const char*>(body), size);
  }
  exchange->reply = host::exchangeWithServer(exchange->request, exchange->aborted);
  if (exchange->aborted) {
    return kErrorAborted;
  }
  return exchange->reply ? reportReply(*exchange->reply, information) : kErrorConnection;
}

int32_t getResponseHeaderValueLength(int64_t requestId, const char* name, size_t* length) {
  QEV_HOST_ENTER_RELIABLE("web_api::getResponseHeaderValueLength");
  if (name == nullptr || length == nullptr) {
    return kErrorInvalidArgument;
  }
  std::string value;
  QEV_HOST_RETURN_IF_FAILED(findResponseHeader(requestId, name, value));
  *length = value.size();
  return 0;
}

int32_t getResponseHeaderValue(int64_t requestId, const char* name, char* value, size_t capacity) {
  QEV_HOST_ENTER_RELIABLE("web_api::getResponseHeaderValue");
  if (name == nullptr || value == nullptr || capacity == 0) {
    return kErrorInvalidArgument;
  }
  std::string text;
  QEV_HOST_RETURN_IF_FAILED(findResponseHeader(requestId, name, text));
  value[text.copy(value, capacity - 1)] = '\0';
  return 0;
}

int32_t readData(int64_t requestId, void* buffer, size_t capacity) {
  const std::shared_ptr<Exchange> exchange = exchanges().find(requestId);
  QEV_HOST_RETURN_IF_FAILED(enterAbortable("web_api::readData", exchange));
  if (buffer == nullptr) {
    return kErrorInvalidArgument;
  }
  if (!exchange->reply) {
    return kErrorNotSent;
  }
  const size_t count = exchange->reply->body.copy(
      static_cast<char*>(buffer), std::min(capacity, host::maxWebReadSize()), exchange->bytesRead);
  exchange->bytesRead += count;
  return static_cast<int32_t>(count);
}

int32_t abortRequest(int64_t requestId) {
  QEV_HOST_ENTER_RELIABLE("web_api::abortRequest");
  const std::shared_ptr<Exchange> exchange = exchanges().find(requestId);
  if (!exchange) {
    return kErrorInvalidId;
  }
  exchange->aborted = true;
  host::wakeHeldCalls();
  return 0;
}

}  // namespace qev::inline platform::web_api
