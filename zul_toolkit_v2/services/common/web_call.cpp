#include "services/common/web_call.h"

#include <new>

#include "core/json_allocator.h"
#include "core/text.h"
#include "core/web_api_context_manager.h"
#include "qev/platform/web_api.h"

namespace qev::toolkit::zul {
namespace {

WebApiRequest* newDescriptor(HttpMethod method, std::string_view apiGroup) {
  void* block = MemoryManager::allocate(sizeof(WebApiRequest));
  if (block == nullptr) {
    return nullptr;
  }
  auto* request = ::new (block) WebApiRequest{.method = method};
  copyText(request->apiGroup, apiGroup);
  return request;
}

}  // namespace

WebCall::WebCall(HttpMethod method, std::string_view apiGroup)
    : request_(newDescriptor(method, apiGroup)),
      path_(request_ ? std::span<char>(request_->path) : std::span<char>()) {
  path_.failIf(requireAllocated(request_));
}

void WebCall::setBody(ContentType type, const BodyWriter& body) {
  path_.failIf(body.result());
  setBody(type, body.bytes());
}

void WebCall::setBody(ContentType type, std::string_view bytes) {
  if (request_) {
    request_->contentType = type;
    request_->body = bytes.data();
    request_->bodySize = bytes.size();
  }
}

void WebCall::setHeader(std::string_view name, std::string_view value) {
  path_.failIf(require(value.size() < sizeof(WebApiRequest::headerValue)));
  if (request_) {
    copyText(request_->headerName, name);
    copyText(request_->headerValue, value);
  }
}

int32_t WebCall::send(RequestMessage& message) {
  RETURN_IF_FAILED(path_.result());
  return WebApiContextManager::getInstance().executeRequest(*request_, &result_, &message);
}

int32_t WebCall::parseReply(Json::Value& reply) const {
  return JsonAllocator::parse(textOf(replyBytes()), &reply);
}

int32_t abortWebCall(int64_t handle) { return web_api::abortRequest(handle); }

}  // namespace qev::toolkit::zul
