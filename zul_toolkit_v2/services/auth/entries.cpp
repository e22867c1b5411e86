#include "core/submit.h"
#include "core/text.h"
#include "qev/toolkit/auth.h"

namespace qev::toolkit::zul {

int32_t authGetAuthCode(const AuthGetAuthCodeRequest& request, Response<AuthCode>* response) {
  return submit(request, response, [](const AuthGetAuthCodeRequest& r) {
    return require(holdsText(r.clientId) && holdsText(r.scope));
  });
}

int32_t authGetIdToken(const AuthGetIdTokenRequest& request, Response<AuthIdToken>* response) {
  return submit(request, response, [](const AuthGetIdTokenRequest& r) {
    return require(holdsText(r.clientId) && holdsText(r.clientSecret) && holdsText(r.scope));
  });
}

}  // namespace qev::toolkit::zul
