#pragma once

#include <cstdint>
#include <string_view>

#include "qev/toolkit/session_records.h"
#include "services/common/web_call.h"

namespace qev::toolkit::zul {

// The Web API's names for the platforms.
inline constexpr std::string_view kLum4Name = "LUM4";
inline constexpr std::string_view kLumPadName = "LUMPAD";

// An exchange with the Web API's sessions and invitations.
class SessionCall : public WebCall {
 public:
  explicit SessionCall(HttpMethod method);

  // The path starts as that of one session. An id without a terminator fails the call with
  // INCORRECT_ARGUMENTS.
  SessionCall(HttpMethod method, const SessionId& sessionId);

  // Sends, and keeps the reply as it came.
  int32_t sendAndKeep(RequestMessage& message, ByteBlock& reply);
};

// As much of a reply's session id as a record keeps.
std::string_view sessionIdOf(const Json::Value& object);

}  // namespace qev::toolkit::zul
