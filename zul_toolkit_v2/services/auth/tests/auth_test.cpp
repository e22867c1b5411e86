#include "qev/toolkit/auth.h"

#include <string>
#include <utility>

#include "qev/platform/auth.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

AuthGetAuthCodeRequest codeRequest(const std::string& clientId = "game",
                                   const std::string& scope = "profile") {
  AuthGetAuthCodeRequest request;
  setField(request.clientId, clientId);
  setField(request.scope, scope);
  return request;
}

AuthGetIdTokenRequest tokenRequest(const std::string& clientId = "game",
                                   const std::string& secret = "no secret",
                                   const std::string& scope = "openid") {
  AuthGetIdTokenRequest request;
  setField(request.clientId, clientId);
  setField(request.clientSecret, secret);
  setField(request.scope, scope);
  return request;
}

class AuthTest : public ToolkitTest {
 protected:
  AuthTest() { host::addAuthClient({.clientId = "game", .secret = "no secret"}); }

  Response<AuthCode> code_;
  Response<AuthIdToken> token_;
};

TEST_F(AuthTest, GetsACodeAndRecognizesThreeIssuers) {
  for (const auto& [reported, recognized] : {std::pair(1, 1), {8, 8}, {256, 256}, {2, -1}}) {
    host::addAuthClient({.clientId = "game", .issuerId = reported});
    ASSERT_EQ(authGetAuthCode(codeRequest(), &code_), 0);
    EXPECT_STREQ(code_.get()->code, "fake-code:alice:profile");
    EXPECT_EQ(code_.get()->rawIssuerId, reported);
    EXPECT_EQ(code_.get()->issuerId, recognized);
  }
  EXPECT_EQ(host::moduleLoadCount(157), 1);
}

TEST_F(AuthTest, GetsATokenOnlyWithTheClientsSecret) {
  events_.waitForEnd(authGetIdToken(asynchronous(tokenRequest()), &token_));
  EXPECT_EQ(token_.getReturnCode(), 0);
  EXPECT_STREQ(token_.get()->idToken, "fake-token:alice:openid");

  EXPECT_EQ(authGetIdToken(tokenRequest("game", "a guess"), &token_), auth::kErrorClientRefused);
  EXPECT_STREQ(token_.get()->idToken, "");
}

TEST_F(AuthTest, AFailedCallLeavesNothingOfAnIssuer) {
  ASSERT_EQ(authGetAuthCode(codeRequest(), &code_), 0);
  host::signOut(kUser);
  EXPECT_EQ(authGetAuthCode(codeRequest(), &code_), auth::kErrorNotSignedIn);
  EXPECT_STREQ(code_.get()->code, "");
  EXPECT_EQ(code_.get()->issuerId, -1);
  EXPECT_EQ(code_.get()->rawIssuerId, -1);
}

TEST_F(AuthTest, RefusesEmptyAndUnterminatedTexts) {
  for (const std::string& bad : {std::string(), std::string(512, 'x')}) {
    EXPECT_EQ(authGetAuthCode(codeRequest(bad, "s"), &code_), kIncorrectArguments);
    EXPECT_EQ(authGetAuthCode(codeRequest("c", bad), &code_), kIncorrectArguments);
    EXPECT_EQ(authGetIdToken(tokenRequest(bad, "s", "s"), &token_), kIncorrectArguments);
    EXPECT_EQ(authGetIdToken(tokenRequest("c", bad, "s"), &token_), kIncorrectArguments);
    EXPECT_EQ(authGetIdToken(tokenRequest("c", "s", bad), &token_), kIncorrectArguments);
  }
}

TEST_F(AuthTest, AnAbortEndsAHeldCall) {
  EXPECT_EQ(abortDuring("auth::getAuthorizationCode", authGetAuthCode, codeRequest(), code_),
            auth::kErrorAborted);
  EXPECT_EQ(abortDuring("auth::getIdToken", authGetIdToken, tokenRequest(), token_),
            auth::kErrorAborted);
}

TEST_F(AuthTest, EveryFailureIsClean) {
  expectEveryFailureIsClean(authGetAuthCode, codeRequest());
  expectEveryFailureIsClean(authGetIdToken, tokenRequest());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
