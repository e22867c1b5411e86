// One Web API exchange of a service, from its path to its parsed reply.
//
//   WebCall call(HttpMethod::kGet, "sdk:userProfile");
//   call.path().append("/v1/users/%lu/presence", request.targetAccountId);
//   return call.sendAndRead(message, [&](const Json::Value& reply) { ... });
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/memory_manager.h"
#include "core/request_message.h"
#include "core/web_api_request.h"
#include "services/common/body_writer.h"
#include "services/common/path_builder.h"
#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {

// Whatever goes wrong while the call is put together (no memory, a bad path, body or header) is the
// result of sending it, and nothing is sent.
class WebCall {
 public:
  WebCall(HttpMethod method, std::string_view apiGroup);

  PathBuilder& path() { return path_; }

  // The bytes are not copied: they must be complete, and live until the call has been sent.
  void setBody(ContentType type, const BodyWriter& body);
  void setBody(ContentType type, std::string_view bytes);

  // The one extra header. INCORRECT_ARGUMENTS for a value that is too long or has a line break.
  void setHeader(std::string_view name, std::string_view value);

  // Makes the message's request abortable, and leaves an error reply on its response.
  int32_t send(RequestMessage& message);

  // Sends, parses the reply and hands it to `read`, which returns a result or nothing. An empty
  // reply is a success with nothing to read.
  template <class Read>
  int32_t sendAndRead(RequestMessage& message, Read read) {
    const int32_t sent = send(message);
    if (sent < 0 || replyBytes().empty()) {
      return sent;
    }
    Json::Value reply;
    RETURN_IF_FAILED(parseReply(reply));
    return resultOf(read, reply);
  }

  // The same for `fill(payload, reply)`, whose failure leaves the payload reset.
  template <class T, class Fill>
  int32_t sendAndFill(RequestMessage& message, T& payload, Fill fill) {
    return sendAndRead(message, [&](const Json::Value& reply) {
      const int32_t result = fill(payload, reply);
      if (result < 0) {
        payload.reset();
      }
      return result;
    });
  }

  // After a successful send; the bytes last until the toolkit's next exchange.
  std::string_view replyBytes() const { return {result_.body, result_.size}; }
  const char* cacheMaxAge() const { return result_.cacheMaxAge; }

 private:
  int32_t parseReply(Json::Value& reply) const;

  // In the pool: at over 4 KiB it is too much for the smallest stack that a game may choose.
  std::unique_ptr<WebApiRequest, LibraryHeap> request_;
  PathBuilder path_;  // remembers the first failure of the whole call
  WebApiResult result_;
};

// The abort hook of a request that runs Web API exchanges.
int32_t abortWebCall(int64_t handle);

}  // namespace qev::toolkit::zul
