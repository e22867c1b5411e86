#include "services/wordfilter/wordfilter_service.h"

#include <string_view>

#include "core/text.h"
#include "qev/toolkit/wordfilter.h"
#include "services/common/platform_request.h"

namespace qev::toolkit::zul {
namespace {

static_assert(kMaxFilteredCommentLength == online_utility::kMaxCommentLength);

int32_t filterComment(int32_t context, RequestMessage& message) {
  const auto& request = message.requestAs<WordfilterFilterCommentRequest>();
  auto& response = message.responseAs<WordfilterSanitizedComment>();
  response.reset();
  WordfilterSanitizedComment& payload = *response.getForWorker();

  const auto sanitize = [&](int32_t handle) {
    const int32_t result =
        online_utility::sanitizeComment(handle, request.comment, payload.sanitizedComment, nullptr);
    const std::string_view sanitized = textOf(payload.sanitizedComment);
    payload.sanitizedLength = sanitized.size();
    payload.changed = sanitized != textOf(request.comment);
    return result;
  };
  return runPlatformRequest(message, online_utility::createWordFilterRequest(context),
                            online_utility::deleteWordFilterRequest, sanitize);
}

}  // namespace

int32_t WordfilterContextSlot::open() {
  context = online_utility::createWordFilterContext(userId);
  RETURN_IF_FAILED(context);
  // 0 is no context, and as a return code it would pass for a comment that was filtered.
  return require(context != 0, QEV_TOOLKIT_ZUL_V2_ERROR_FAILED_TO_ALLOCATE);
}

void WordfilterContextSlot::close() { online_utility::deleteWordFilterContext(context); }

int32_t WordfilterService::processRequest(RequestMessage* message) {
  const RequestBase& request = *message->request;
  RETURN_IF_FAILED(require(request.getServiceType() == kServiceType));
  WordfilterContextSlot* slot = nullptr;
  RETURN_IF_FAILED(contexts_.acquire(request, slot));
  RETURN_IF_FAILED(require(request.getFunctionType() == RequestType::kWordfilterFilterComment));
  return filterComment(slot->context, *message);
}

int32_t WordfilterService::terminate() {
  contexts_.releaseAll();
  return ModuleService::terminate();
}

int32_t WordfilterService::onUserRemoved(int32_t userId, bool loggedOut) {
  contexts_.onUserRemoved(userId, loggedOut);
  return kOk;
}

int32_t WordfilterService::abort(int64_t handle, RequestType) {
  return online_utility::abortWordFilterRequest(static_cast<int32_t>(handle));
}

}  // namespace qev::toolkit::zul
