// Proof of who a user is, for the game's own servers: an authorisation code or an id token.
//
//   AuthGetAuthCodeRequest request;
//   std::strcpy(request.clientId, kClientId);
//   std::strcpy(request.scope, "profile");
//   authGetAuthCode(request, &response);
//
// The toolkit holds no credentials of its own, and keeps the game's only until the request ends.
// request.h says what all entry functions have in common.
#pragma once

#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/response.h"

namespace qev::toolkit::zul {

// Both texts are terminated and not empty.
struct AuthGetAuthCodeRequest : Request<RequestType::kAuthGetAuthCode> {
  char clientId[136] = {};  // at most 128 characters
  char scope[512] = {};
};

struct AuthCode : Payload<AuthCode> {
  static constexpr int32_t kKnownIssuers[] = {1, 8, 256};
  static constexpr int32_t kUnknownIssuer = -1;

  char code[136] = {};                   // at most 128 characters
  int32_t issuerId = kUnknownIssuer;     // one of kKnownIssuers, or else kUnknownIssuer
  int32_t rawIssuerId = kUnknownIssuer;  // as the platform reported it
};

QEV_EXPORT int32_t authGetAuthCode(const AuthGetAuthCodeRequest& request,
                                   Response<AuthCode>* response);

// All three texts are terminated and not empty.
struct AuthGetIdTokenRequest : Request<RequestType::kAuthGetIdToken> {
  char clientId[136] = {};      // at most 128 characters
  char clientSecret[264] = {};  // at most 256 characters
  char scope[512] = {};
};

struct AuthIdToken : Payload<AuthIdToken> {
  char idToken[4104] = {};  // at most 4,096 characters
};

QEV_EXPORT int32_t authGetIdToken(const AuthGetIdTokenRequest& request,
                                  Response<AuthIdToken>* response);

}  // namespace qev::toolkit::zul
