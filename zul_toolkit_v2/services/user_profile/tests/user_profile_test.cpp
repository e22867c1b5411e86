// The two reads. The dialogs are tested with the dialog runner, in services/common.
#include "qev/toolkit/user_profile.h"

#include <algorithm>
#include <string>
#include <vector>

#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::StrEq;

// The part of the query that both forms of the profiles path share. It has to match the text in
// appendProfilesPath exactly; the tests add the picture sizes themselves.
const std::string kProfileQuery =
    "fields=region,user,avatarUrl,aboutMe,languagesUsed,personalDetail,personalDetail.displayName,"
    "isOfficiallyVerified,relation&aboutMeType=1&languagesUsedLanguageSet=set3";

// One account id is a JSON number and the other a hexadecimal text.
constexpr const char* kTwoProfiles = R"({"size":2,"profiles":[
  {"user":{"accountId":5,"onlineId":"five"}},{"user":{"accountId":"0x6"}}]})";

// Has no opening brace, so that each test can put its own totalResults in front. The relation and
// region of the first account, and the singular picture members of the second, are there to show
// that they are ignored.
constexpr const char* kVerifiedUsers = R"("verifiedUsers":[
  {"accountId":"5","onlineId":"five","isOfficiallyVerified":true,"relation":"me","region":"gb",
   "personalDetail":{"displayName":"Five","profilePictureUrls":[{"profilePictureUrl":"p"}]},
   "avatarUrls":[{"avatarUrl":"a1"},{"avatarUrl":"a2"}]},
  {"personalDetail":{"profilePictureUrl":"ignored"},"avatarUrl":"ignored"}]})";

// The tests read into one shared response_, so a further read replaces what profiles() refers to.
class UserProfileTest : public ToolkitTest {
 protected:
  // The route "/" answers the GET requests of both reads, whatever their full path; a later call
  // replaces the reply.
  static void replyWith(std::string body) {
    host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = std::move(body)});
  }

  // The count is that of the ids given, zeros included, which lets a test build a list that the
  // entry refuses. The ids must fit the request's array, as the copy has no bound of its own.
  static UserProfileGetZulProfilesRequest requestFor(const std::vector<uint64_t>& accountIds) {
    UserProfileGetZulProfilesRequest request;
    std::ranges::copy(accountIds, request.accountIds);
    request.numAccountIds = accountIds.size();
    return request;
  }

  int32_t readProfiles(const std::vector<uint64_t>& accountIds) {
    return userProfileGetZulProfiles(requestFor(accountIds), &response_);
  }

  // Asks for a single id, so `json` must be the profile itself, without a "size". The profile is
  // returned as a copy that outlasts the next read, and an empty one stands in after a failure so
  // that the test can go on.
  UserProfile parsed(std::string json) {
    replyWith(std::move(json));
    EXPECT_EQ(readProfiles({5}), kOk);
    EXPECT_EQ(profiles().size(), 1U);
    return profiles().empty() ? UserProfile() : profiles()[0];
  }

  const OwnedArray<UserProfile>& profiles() { return response_.get()->profiles; }

  Response<UserProfiles> response_;
};

TEST_F(UserProfileTest, EntriesRefuseBadArguments) {
  // Accepted requests get this empty body and still end with kOk, so the codes below depend on the
  // arguments alone.
  replyWith("");
  EXPECT_EQ(readProfiles({}), kIncorrectArguments);
  // The count is 3, but only one id comes before the zero.
  EXPECT_EQ(readProfiles({5, 0, 7}), kIncorrectArguments);
  auto request = requestFor({5, 6});
  request.numAccountIds = 1;
  EXPECT_EQ(userProfileGetZulProfiles(request, &response_), kIncorrectArguments);
  // The 7 behind the zero doesn't matter: one leading id agrees with a count of 1.
  request = requestFor({5, 0, 7});
  request.numAccountIds = 1;
  EXPECT_EQ(userProfileGetZulProfiles(request, &response_), kOk);
  // The longest list with the longest ids: 50 numbers of 20 digits and 49 commas put 1049
  // characters into the path.
  request = requestFor(std::vector(50, ~uint64_t{0}));
  EXPECT_EQ(userProfileGetZulProfiles(request, &response_), kOk);
  request.numAccountIds = 51;
  EXPECT_EQ(userProfileGetZulProfiles(request, &response_), kIncorrectArguments);

  UserProfileGetVerifiedAccountsForTitleRequest verified;
  verified.limit = 0;
  EXPECT_EQ(userProfileGetVerifiedAccountsForTitle(verified, &response_), kIncorrectArguments);

  // The target is valid, so the missing report items must be what gets this refused.
  UserProfileDisplayGriefReportingDialogRequest withoutItems;
  withoutItems.targetAccountId = 5;
  Response<Empty> empty;
  EXPECT_EQ(userProfileDisplayGriefReportingDialog(withoutItems, &empty), kIncorrectArguments);
}

TEST_F(UserProfileTest, OneIdAndSeveralUseDifferentPaths) {
  // The same reply means two things: for one id it is a profile with no members, for two ids a
  // list without a size, hence no profiles.
  replyWith("{}");
  ASSERT_EQ(readProfiles({5}), kOk);
  EXPECT_EQ(profiles().size(), 1U);

  auto request = requestFor({5, 6});
  request.profilePictureSize = ProfilePictureSize::kSmall;
  request.avatarSize = AvatarSize::kMedium;
  ASSERT_EQ(userProfileGetZulProfiles(request, &response_), kOk);
  EXPECT_EQ(profiles().size(), 0U) << "nobody was found";

  // Requests come back in the order they were sent. The first shows the default picture sizes, the
  // second those chosen above.
  const std::vector<host::WebRequest> sent = host::takeWebRequests();
  EXPECT_EQ(sent.at(0).apiGroup, "sdk:userProfile");
  EXPECT_EQ(sent.at(0).path,
            "/v1/users/5/profile?" + kProfileQuery + "&profilePictureSizes=xl&avatarSize=l");
  EXPECT_EQ(sent.at(1).path,
            "/v1/profiles?accountIds=5,6&" + kProfileQuery + "&profilePictureSizes=s&avatarSize=m");
}

TEST_F(UserProfileTest, AnAccountIdMayBeANumberOrAText) {
  replyWith(kTwoProfiles);
  // The asynchronous form returns a request id, and the response may be read only after that
  // request has ended.
  events_.waitForEnd(userProfileGetZulProfiles(asynchronous(requestFor({5, 6})), &response_));
  ASSERT_EQ(response_.get()->numProfiles(), 2U);
  EXPECT_EQ(profiles()[0].user.accountId, 5U);
  EXPECT_STREQ(profiles()[0].user.onlineId, "five");
  EXPECT_EQ(profiles()[1].user.accountId, 6U);
}

TEST_F(UserProfileTest, TextsAreCutToTheirFields) {
  // At 300 characters this is longer than any of the fields it is put into.
  const std::string text = '"' + std::string(300, 'x') + '"';
  const UserProfile profile = parsed(
      R"({"languagesUsed":["en","zh-Hant","fr","de"],"region":"gbr","isOfficiallyVerified":true,)"
      R"("aboutMe":)" +
      text + R"(,"avatarUrl":)" + text + R"(,"user":{"onlineId":)" + text +
      R"(},"personalDetail":{"firstName":)" + text + R"(,"lastName":)" + text +
      R"(,"profilePictureUrls":[],"profilePictureUrl":)" + text + "}}");
  // The fourth language is dropped, and "zh-Hant" is cut to its first five characters.
  EXPECT_THAT(profile.languagesUsed, ElementsAre(StrEq("en"), StrEq("zh-Ha"), StrEq("fr")));
  EXPECT_STREQ(profile.region, "gb");
  EXPECT_TRUE(profile.isOfficiallyVerified);
  EXPECT_EQ(profile.aboutMe, std::string(140, 'x'));
  EXPECT_EQ(profile.avatarUrl, std::string(128, 'x'));
  EXPECT_EQ(profile.user.onlineId, std::string(16, 'x'));
  EXPECT_EQ(profile.realName.firstName, std::string(16, 'x'));
  EXPECT_STREQ(profile.realName.middleName, "");
  EXPECT_EQ(profile.realName.lastName, std::string(16, 'x'));
  // The empty profilePictureUrls has no effect here; this read takes the singular member.
  EXPECT_EQ(profile.profilePictureUrl, std::string(256, 'x'));
}

// The type follows from which names are not empty: a display name comes first, then any part of
// the real name, otherwise none.
TEST_F(UserProfileTest, ADisplayNameWinsOverTheRealName) {
  const auto withDetail = [&](const std::string& detail) {
    return parsed(R"({"personalDetail":)" + detail + "}");
  };
  const UserProfile both =
      withDetail(R"({"displayName":")" + std::string(40, 'd') + R"(","lastName":"l"})");
  EXPECT_EQ(both.personalDetailType, PersonalDetailType::kDisplayName);
  EXPECT_EQ(both.displayName, std::string(32, 'd'));
  // An empty display name counts as missing, so the middle name alone makes this a real name.
  EXPECT_EQ(withDetail(R"({"displayName":"","middleName":"m"})").personalDetailType,
            PersonalDetailType::kRealName);
  EXPECT_EQ(withDetail(R"({"firstName":""})").personalDetailType, PersonalDetailType::kNone);
  EXPECT_EQ(withDetail("null").personalDetailType, PersonalDetailType::kNone);
}

// Texts without a value of their own get one from their place in the alphabet. "friends" sorts
// after "friend" and before "me", which gives 6; "close" sorts between "blocked" and "friend",
// which gives 0.
TEST_F(UserProfileTest, ARelationIsToldByWhereItsTextSorts) {
  const std::pair<std::string, uint32_t> cases[] = {
      {"", 0},       {"blocked", 5},          {"close", 0},
      {"friend", 2}, {"friends", 6},          {"me", 1},
      {"no", 7},     {"requested friend", 4}, {"requesting", 3},
  };
  for (const auto& [text, relation] : cases) {
    EXPECT_EQ(parsed(R"({"relation":")" + text + R"("})").relation, Relation{relation}) << text;
  }
}

TEST_F(UserProfileTest, VerifiedAccountsHaveTheirOwnPathAndMembers) {
  replyWith(std::string(R"({"totalResults":2,)") + kVerifiedUsers);
  // The default request supplies the limit of 10 and the sizes xl and l expected in the path.
  ASSERT_EQ(userProfileGetVerifiedAccountsForTitle({}, &response_), kOk);
  const host::WebRequest sent = host::takeWebRequests().at(0);
  EXPECT_EQ(sent.apiGroup, "sdk:titlePlayerInfo");
  EXPECT_EQ(sent.path,
            "/v1/users/me/verifiedAccountsByTitle?limit=10&fields=accountId,personalDetail,"
            "personalDetail.displayName,isOfficiallyVerified,onlineId,avatarUrls"
            "&profilePictureSizes=xl&avatarSizes=l");

  ASSERT_EQ(profiles().size(), 2U);
  const UserProfile& first = profiles()[0];
  EXPECT_EQ(first.user.accountId, 5U);
  EXPECT_TRUE(first.isOfficiallyVerified);
  EXPECT_STREQ(first.displayName, "Five");
  EXPECT_STREQ(first.profilePictureUrl, "p");
  // The first entry of avatarUrls is taken and "a2" is dropped.
  EXPECT_STREQ(first.avatarUrl, "a1");
  // The reply does contain a relation and a region, but this read doesn't take them.
  EXPECT_EQ(first.relation, Relation::kNone);
  EXPECT_STREQ(first.region, "");
  EXPECT_STREQ(profiles()[1].profilePictureUrl, "");
  EXPECT_STREQ(profiles()[1].avatarUrl, "");
}

// A total of 900 with two accounts in the array gives 2, and a total of 1 gives 1, so neither
// number is trusted alone.
TEST_F(UserProfileTest, VerifiedAccountsNumberTheSmallerOfTotalAndArray) {
  for (const auto& [total, count] : {std::pair{0, 0U}, std::pair{1, 1U}, std::pair{900, 2U}}) {
    replyWith(R"({"totalResults":)" + std::to_string(total) + "," + kVerifiedUsers);
    ASSERT_EQ(userProfileGetVerifiedAccountsForTitle({}, &response_), kOk);
    EXPECT_EQ(profiles().size(), count);
  }
}

TEST_F(UserProfileTest, AnAbortEndsEitherRead) {
  EXPECT_EQ(abortDuringSend(userProfileGetZulProfiles, requestFor({5}), response_),
            web_api::kErrorAborted);
  EXPECT_EQ(abortDuringSend(userProfileGetVerifiedAccountsForTitle,
                            UserProfileGetVerifiedAccountsForTitleRequest(), response_),
            web_api::kErrorAborted);
}

TEST_F(UserProfileTest, EveryFailureIsClean) {
  const auto release = [&] { response_.reset(); };
  // Although one id is asked for, the first reply has a size and is read as a list; the second is
  // read as a single profile. Together they cover both ways in which the profiles are allocated.
  for (const char* reply : {kTwoProfiles, "{}"}) {
    replyWith(reply);
    expectEveryFailureIsClean({.run = [&] { return readProfiles({5}); }, .restore = release});
  }
  // One account without members is enough to reach the allocation of the list.
  replyWith(R"({"totalResults":1,"verifiedUsers":[{}]})");
  expectEveryFailureIsClean(
      {.run = [&] { return userProfileGetVerifiedAccountsForTitle({}, &response_); },
       .restore = release});
}

}  // namespace
}  // namespace qev::toolkit::zul::test
