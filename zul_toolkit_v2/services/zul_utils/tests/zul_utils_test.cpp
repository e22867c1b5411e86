#include "qev/toolkit/zul_utils.h"

#include <string>
#include <utility>
#include <vector>

#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using web_api::Method;
using RecycledState = ZulUtilsIdMapping::RecycledState;

constexpr int32_t kGuest = 200;

ZulUtilsDisplaySigninDialogRequest signInRequest(int32_t userId) {
  ZulUtilsDisplaySigninDialogRequest request;
  request.userId = userId;
  return request;
}

ZulUtilsSetTitleIdForDevelopmentRequest titleRequest(const std::string& titleId,
                                                     const std::string& secret, uint64_t length) {
  ZulUtilsSetTitleIdForDevelopmentRequest request;
  setField(request.titleId, titleId);
  setField(request.titleSecret, secret);
  request.titleSecretLength = length;
  return request;
}

ZulUtilsGetAccountIdByOnlineIdRequest byOnlineId(const std::string& onlineId = "bob",
                                                 const std::string& asOf = "") {
  ZulUtilsGetAccountIdByOnlineIdRequest request;
  setField(request.onlineId, onlineId);
  setField(request.asOf, asOf);
  return request;
}

ZulUtilsGetOnlineIdByAccountIdRequest byAccountId(uint64_t accountId = UINT64_MAX) {
  ZulUtilsGetOnlineIdByAccountIdRequest request;
  request.accountId = accountId;
  return request;
}

class ZulUtilsTest : public ToolkitTest {
 protected:
  ZulUtilsTest() { replyWith(R"({"zulId":"bob"})"); }

  static void replyWith(const std::string& body, const host::HttpHeaders& headers = {}) {
    host::addRoute(Method::kGet, "/v2/", host::WebReply{.body = body, .headers = headers});
  }

  void logInGuest() {
    host::logIn(kGuest, {.accountId = 2002, .onlineId = "guest"});
    events_.waitFor(RequestType::kNotificationUserStateChange);
  }

  Response<Empty> empty_;
  Response<ZulUtilsIdMapping> mapping_;
};

TEST_F(ZulUtilsTest, TheDialogSignsInAUserWhoIsNotYet) {
  EXPECT_EQ(zulUtilsDisplaySigninDialog(signInRequest(kUser), &empty_), 3);
  EXPECT_THAT(events_.takeTypes(), IsEmpty());
  EXPECT_EQ(host::moduleLoadCount(228), 1);

  logInGuest();
  host::signinDialog().finishWhenOpened(1);
  EXPECT_EQ(zulUtilsDisplaySigninDialog(signInRequest(kGuest), &empty_), 1);
  host::signinDialog().finishWhenOpened(0);
  EXPECT_EQ(zulUtilsDisplaySigninDialog(signInRequest(kGuest), &empty_), 0);

  const Event event = events_.waitFor(RequestType::kNotificationUserStateChange);
  EXPECT_EQ(event.payload<UserStateChange>().userId, kGuest);
  EXPECT_EQ(event.payload<UserStateChange>().state, UserStateChange::State::kSignedIn);
  EXPECT_EQ(zulUtilsDisplaySigninDialog(signInRequest(kGuest), &empty_), 3);
}

TEST_F(ZulUtilsTest, AnAbortClosesTheDialog) {
  logInGuest();
  const int32_t id = zulUtilsDisplaySigninDialog(asynchronous(signInRequest(kGuest)), &empty_);
  ASSERT_TRUE(host::signinDialog().waitUntilRunning());
  ASSERT_EQ(Core::abortRequest(id), kOk);
  settle();
  EXPECT_EQ(empty_.getReturnCode(), 10);
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogOpened,
                                               RequestType::kNotificationDialogClosed,
                                               RequestType::kZulUtilsDisplaySigninDialog));
}

TEST_F(ZulUtilsTest, TheTitleSecretIsHexadecimalAndNotValidated) {
  const std::pair<std::string, std::vector<uint8_t>> cases[] = {
      {"0aFF", {0x0a, 0xff}},
      {"9bC", {0x9b, 0xc0}},
      {"0g0Z", {16, 35}},
      {std::string(512, '7'), std::vector<uint8_t>(128, 0x77)},
  };
  for (auto [text, bytes] : cases) {
    ASSERT_EQ(zulUtilsSetTitleIdForDevelopment(titleRequest("TITLE", text, 1), &empty_), 0);
    bytes.resize(128);
    EXPECT_EQ(host::developmentTitle().value().titleId, "TITLE");
    EXPECT_THAT(host::developmentTitle().value().secret, ElementsAreArray(bytes)) << text;
  }
}

TEST_F(ZulUtilsTest, RefusesBadArguments) {
  for (const auto& request :
       {titleRequest("T", "00", 0), titleRequest("T", "00", 513), titleRequest("", "00", 2),
        titleRequest("T", "", 2), titleRequest(std::string(16, 'T'), "00", 2)}) {
    EXPECT_EQ(zulUtilsSetTitleIdForDevelopment(request, &empty_), kIncorrectArguments);
  }
  EXPECT_EQ(zulUtilsGetOnlineIdByAccountId(byAccountId(0), &mapping_), kIncorrectArguments);

  const std::string unterminated(29, '2');
  EXPECT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId("", unterminated), &mapping_),
            int32_t(0x80552e0d));
  EXPECT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId("bob", unterminated), &mapping_),
            int32_t(0x80552e0f));
  EXPECT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId(".."), &mapping_), kIncorrectArguments);
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(ZulUtilsTest, ChecksWhatTheUserHasAccessTo) {
  EXPECT_EQ(zulUtilsCheckAvailability({}, &empty_), 0);
  EXPECT_EQ(zulUtilsCheckLumVantorAccess({}, &empty_), 161);
  host::grantPremiumAccess(kUser);
  EXPECT_EQ(zulUtilsCheckLumVantorAccess({}, &empty_), 0);

  host::signOut(kUser);
  EXPECT_EQ(zulUtilsCheckAvailability({}, &empty_), online_manager::kErrorNotSignedIn);
  EXPECT_EQ(zulUtilsCheckLumVantorAccess({}, &empty_), online_manager::kErrorNotSignedIn);
}

TEST_F(ZulUtilsTest, TheMomentKeepsItsMeaningOnTheWire) {
  const std::pair<const char*, std::string> cases[] = {
      {"", ""},
      {"2020-01-01T00:00:00Z", "?asOf=2020-01-01T00:00:00.000%2B0000"},
      {"2020-01-01T00:00:05", "?asOf=2020-01-01T00:00:05"},
      {"2020-01-01T09:00:00+09:00", "?asOf=2020-01-01T09:00:00%2B09:00"},
      {"2020-01-01T09:00:00.000+0900", "?asOf=2020-01-01T09:00:00.000%2B0900"},
      {"2020-01-01T00:00:00.250Z", "?asOf=2020-01-01T00:00:00.250Z"},
      {"1&admin=#:1", "?asOf=1%26admin%3D%23:1"},
  };
  for (const auto& [asOf, query] : cases) {
    ASSERT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId("b/o?b", asOf), &mapping_), 0);
    const host::WebRequest sent = host::takeWebRequests().at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:identityMapper");
    EXPECT_EQ(sent.path, "/v2/accounts/map/onlineId2accountId/b%2Fo%3Fb" + query);
  }
}

TEST_F(ZulUtilsTest, ReadsAMappingInEitherDirection) {
  replyWith(R"({"zulId":"player","accountId":"0x10","onlineId":"seventeen-letters",
                "isCurrent":false,"isRecycled":true})",
            {{"Cache-Control", "private, max-age=0300, must-revalidate"}});
  const ZulUtilsIdMapping& mapping = *mapping_.get();

  ASSERT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId(), &mapping_), 0);
  EXPECT_EQ(mapping.user.accountId, 16U);
  EXPECT_STREQ(mapping.user.onlineId, "seventeen-letter");
  EXPECT_STREQ(mapping.zulId.onlineId.text, "player");
  EXPECT_EQ(mapping.maxAge, 300U);
  EXPECT_FALSE(mapping.isCurrent);
  EXPECT_EQ(mapping.recycledState, RecycledState{1});

  ASSERT_EQ(zulUtilsGetOnlineIdByAccountId(byAccountId(), &mapping_), 0);
  EXPECT_EQ(host::takeWebRequests().at(1).path,
            "/v2/accounts/map/accountId2onlineId/18446744073709551615");
  EXPECT_STREQ(mapping.user.onlineId, "seventeen-letter");
  EXPECT_EQ(mapping.maxAge, 300U);
  EXPECT_TRUE(mapping.isCurrent);
  EXPECT_EQ(mapping.recycledState, RecycledState{0});
}

TEST_F(ZulUtilsTest, TellsNotRecycledFromUnknown) {
  for (const auto& [member, state] :
       {std::pair("", 0), {R"(,"isRecycled":null)", 0}, {R"(,"isRecycled":false)", 2}}) {
    replyWith(R"({"zulId":"bob","isCurrent":true)" + std::string(member) + "}");
    ASSERT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId(), &mapping_), 0);
    EXPECT_EQ(mapping_.get()->recycledState, RecycledState{state});
    EXPECT_TRUE(mapping_.get()->isCurrent);
    EXPECT_EQ(mapping_.get()->maxAge, 0U);
  }
}

TEST_F(ZulUtilsTest, AZulIdThatCannotBeConvertedLeavesTheDefaults) {
  replyWith(R"({"zulId":"","accountId":"7","isCurrent":false})");
  EXPECT_EQ(zulUtilsGetAccountIdByOnlineId(byOnlineId(), &mapping_),
            online_manager::kErrorInvalidArgument);
  EXPECT_EQ(mapping_.get()->user.accountId, 0U);
  EXPECT_TRUE(mapping_.get()->isCurrent);
}

TEST_F(ZulUtilsTest, AnAbortEndsAHeldCall) {
  EXPECT_EQ(abortDuring("online_manager::checkAvailability", zulUtilsCheckAvailability, {}, empty_),
            online_manager::kErrorAborted);
  EXPECT_EQ(
      abortDuring("online_manager::checkPremiumAccess", zulUtilsCheckLumVantorAccess, {}, empty_),
      online_manager::kErrorAborted);
  EXPECT_EQ(abortDuringSend(zulUtilsGetAccountIdByOnlineId, byOnlineId(), mapping_),
            web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(zulUtilsGetOnlineIdByAccountId, byAccountId(), mapping_),
            web_api::kErrorAborted);
}

TEST_F(ZulUtilsTest, EveryFailureIsClean) {
  logInGuest();
  host::signinDialog().finishWhenOpened(1);
  expectEveryFailureIsClean(zulUtilsDisplaySigninDialog, signInRequest(kGuest));
  expectEveryFailureIsClean(zulUtilsSetTitleIdForDevelopment, titleRequest("T", "00", 2));
  expectEveryFailureIsClean(zulUtilsCheckAvailability, {});
  expectEveryFailureIsClean(zulUtilsCheckLumVantorAccess, {});
  expectEveryFailureIsClean(zulUtilsGetAccountIdByOnlineId, byOnlineId());
  expectEveryFailureIsClean(zulUtilsGetOnlineIdByAccountId, byAccountId());
}

}  // namespace
}  // namespace qev::toolkit::zul::test
