#include "services/auth/auth_service.h"

#include <algorithm>

#include "qev/toolkit/auth.h"
#include "services/common/platform_request.h"

namespace qev::toolkit::zul {
namespace {

static_assert(sizeof(AuthCode::code) > auth::kMaxCodeLength);
static_assert(sizeof(AuthIdToken::idToken) > auth::kMaxIdTokenLength);

// A call that fails may have written half a credential, which the game is not to see.
template <class T, class Call>
int32_t runAuthRequest(RequestMessage& message, T& payload, Call call) {
  const int32_t result =
      runPlatformRequest(message, auth::createRequest(), auth::deleteRequest, call);
  if (result < 0) {
    payload.reset();
  }
  return result;
}

int32_t recognizedIssuer(int32_t issuerId) {
  const bool isKnown = std::ranges::count(AuthCode::kKnownIssuers, issuerId) != 0;
  return isKnown ? issuerId : AuthCode::kUnknownIssuer;
}

int32_t getAuthCode(const AuthGetAuthCodeRequest& request, AuthCode& payload,
                    RequestMessage& message) {
  const auth::CodeParameter parameter = {.size = sizeof(parameter),
                                         .userId = request.userId,
                                         .clientId = request.clientId,
                                         .scope = request.scope};
  return runAuthRequest(message, payload, [&](int32_t handle) {
    int32_t issuerId = 0;
    const int32_t result = auth::getAuthorizationCode(handle, &parameter, payload.code, &issuerId);
    payload.rawIssuerId = issuerId;
    payload.issuerId = recognizedIssuer(issuerId);
    return result;
  });
}

int32_t getIdToken(const AuthGetIdTokenRequest& request, AuthIdToken& payload,
                   RequestMessage& message) {
  const auth::IdTokenParameter parameter = {.size = sizeof(parameter),
                                            .userId = request.userId,
                                            .clientId = request.clientId,
                                            .clientSecret = request.clientSecret,
                                            .scope = request.scope};
  return runAuthRequest(message, payload, [&](int32_t handle) {
    return auth::getIdToken(handle, &parameter, payload.idToken);
  });
}

}  // namespace

int32_t AuthService::processRequest(RequestMessage* message) {
  return dispatch(*this, *message, getAuthCode, getIdToken);
}

int32_t AuthService::abort(int64_t handle, RequestType) {
  return auth::abortRequest(static_cast<int32_t>(handle));
}

}  // namespace qev::toolkit::zul
