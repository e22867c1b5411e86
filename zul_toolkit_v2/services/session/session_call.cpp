#include "services/session/session_call.h"

namespace qev::toolkit::zul {

SessionCall::SessionCall(HttpMethod method) : WebCall(method, "sdk:sessionInvitation") {}

SessionCall::SessionCall(HttpMethod method, const SessionId& sessionId) : SessionCall(method) {
  path().failIf(require(isTerminated(sessionId)));
  path().append("/v1/sessions/%s", sessionId);
}

int32_t SessionCall::sendAndKeep(RequestMessage& message, ByteBlock& reply) {
  const int32_t sent = send(message);
  RETURN_IF_FAILED(sent);
  const std::string_view bytes = replyBytes();
  RETURN_IF_FAILED(reply.data.assign(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return sent;
}

std::string_view sessionIdOf(const Json::Value& object) {
  return textOf(stringOf(object["sessionId"])).substr(0, kMaxSessionIdLength);
}

}  // namespace qev::toolkit::zul
