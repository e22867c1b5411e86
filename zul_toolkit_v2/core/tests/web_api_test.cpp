// Web API exchanges, the users' contexts and their push subscriptions, and the JSON pool.
#include "core/json_allocator.h"
#include "core/tests/scripted_service.h"
#include "core/text.h"
#include "core/web_api_context_manager.h"
#include "qev/toolkit/friends.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;
using web_api::Method;

constexpr size_t kTwoMiB = 2097152;
constexpr const char* kRateLimitHeader = "X-RateLimit-Next-Available";

WebApiContextManager& manager() { return WebApiContextManager::getInstance(); }

class WebApiTest : public CoreTest {
 protected:
  WebApiTest() {
    params_.requestDefaults.serviceLabel = 3;
    host::setWallClock(std::chrono::seconds(1'700'000'000));
    for (const Method method : {Method::kGet, Method::kPost, Method::kPut, Method::kDelete}) {
      host::addRoute(method, "/", [this](const host::WebRequest&) { return reply_; });
    }
  }

  int32_t exchange(int32_t userId = kUser) { return run(exchange_, userId); }

  static size_t pushBlockListEvent() {
    return host::sendPushEvent(kUser, {.dataType = "zul:service:blocklist", .to = kAccount});
  }

  WebApiRequest request_ = {
      .method = HttpMethod::kGet, .apiGroup = "sdk:test", .path = "/v1/x?a=1"};
  host::WebReply reply_;
  WebApiResult result_;
  const Script exchange_ = [this](Numbers&, RequestMessage& message) {
    return manager().executeRequest(request_, &result_, &message);
  };
};

TEST_F(WebApiTest, SendsWhatTheDescriptorSays) {
  const std::string boundary = "7341db8eb3e39bdb87a19a069106223c";
  const std::tuple<HttpMethod, Method, uint32_t, std::string> cases[] = {
      {HttpMethod::kGet, Method::kGet, 1, "application/json; charset=utf-8"},
      {HttpMethod::kPost, Method::kPost, 2, "multipart/mixed; boundary=\"" + boundary + '"'},
      {HttpMethod::kPost, Method::kPost, 3, "multipart/form-data;\r\nboundary=\"" + boundary + '"'},
      {HttpMethod::kPut, Method::kPut, 4, "image/jpeg"},
      {HttpMethod::kPut, Method::kPut, 5, "application/octet-stream"},
      {HttpMethod::kDelete, Method::kDelete, 6, "multipart/form-data; boundary=" + boundary},
  };
  request_.body = "a\0b";
  request_.bodySize = 3;
  copyText(request_.headerName, "X-Extra");
  copyText(request_.headerValue, "yes");
  for (const auto& [method, sentMethod, contentType, sentContentType] : cases) {
    request_.method = method;
    request_.contentType = ContentType{contentType};
    ASSERT_EQ(exchange(), kOk);
    EXPECT_THAT(
        host::takeWebRequests(),
        ElementsAre(FieldsAre(kUser, sentMethod, "sdk:test", "/v1/x?a=1", sentContentType,
                              ElementsAre(Pair("X-Extra", "yes")), std::string("a\0b", 3))));
  }

  // Without a body, the content type is not looked at.
  request_.bodySize = 0;
  request_.contentType = ContentType{99};
  ASSERT_EQ(exchange(), kOk);
  EXPECT_EQ(host::takeWebRequests().at(0).contentType, "");
}

TEST_F(WebApiTest, ABadDescriptorSendsNothing) {
  void (*const spoilers[])(WebApiRequest&) = {
      [](WebApiRequest& r) { r.method = HttpMethod{0}; },
      [](WebApiRequest& r) { r.method = HttpMethod{5}; },
      [](WebApiRequest& r) { r.contentType = ContentType{0}; },
      [](WebApiRequest& r) { r.contentType = ContentType{7}; },
      [](WebApiRequest& r) { copyText(r.headerValue, "a\nX-Evil: 1"); },
      [](WebApiRequest& r) { copyText(r.headerValue, "a\r"); },
  };
  const host::CallLog created("web_api::createRequest");
  for (const auto spoil : spoilers) {
    request_ = {"{}", HttpMethod::kPost, ContentType::kJson, 2, "sdk:test", "/", "X-Extra"};
    spoil(request_);
    EXPECT_EQ(exchange(), kIncorrectArguments);
  }
  EXPECT_THAT(created.calls(), IsEmpty());

  stop();
  RequestMessage message;
  EXPECT_EQ(manager().executeRequest(request_, &result_, &message),
            static_cast<int32_t>(0x8055b408));
}

TEST_F(WebApiTest, ReadsAReplyOfUpToTwoMiB) {
  host::setMaxWebReadSize(100'003);
  for (const size_t size : {kTwoMiB, size_t{5}, size_t{0}}) {
    reply_.body.assign(size, 'x');
    ASSERT_EQ(exchange(), kOk);
    EXPECT_EQ(result_.size, size);
    EXPECT_TRUE(result_.body == reply_.body);  // terminated, also after a longer one
  }
  reply_.body.assign(kTwoMiB + 1, 'x');
  EXPECT_EQ(exchange(), kFailedToAllocate);
}

TEST_F(WebApiTest, ReportsTheCacheAge) {
  const std::pair<host::HttpHeaders, std::string> cases[] = {
      {{{"Cache-Control", "max-age=300"}}, "300"},
      {{{"Cache-Control", "no-cache"}}, ""},
      {{{"Cache-Control", "private, max-age=60, immutable"}}, "60, immutable"},
      {{}, ""},
  };
  for (const auto& [headers, age] : cases) {
    reply_.headers = headers;
    ASSERT_EQ(exchange(), kOk);
    EXPECT_EQ(result_.cacheMaxAge, age);
  }
}

TEST_F(WebApiTest, AnErrorReplyBecomesAServerError) {
  const std::pair<std::string, uint64_t> cases[] = {
      {"1700000090", 90}, {"1699999999", 0},         {"soon", 0},
      {"-1", 0},          {std::string(70, '9'), 0}, {"", 0}};
  for (const auto& [header, retryAfter] : cases) {
    reply_ = {
        .status = 429, .body = std::string(600, 'e'), .headers = {{kRateLimitHeader, header}}};
    ASSERT_EQ(exchange(), web_api::serverError(429));
    ASSERT_NE(response_.getServerError(), nullptr);
    EXPECT_THAT(*response_.getServerError(), FieldsAre(std::string(511, 'e'), retryAfter, 429))
        << header;
  }

  reply_ = {.status = 500};
  EXPECT_EQ(exchange(), web_api::serverError(500));
  EXPECT_EQ(response_.getServerError(), nullptr);
}

TEST_F(WebApiTest, EveryFailureOfAnExchangeIsClean) {
  copyText(request_.headerName, "X-Extra");
  reply_.body = "{}";
  expectEveryFailureIsClean({.run = [&] { return exchange(); }});
}

TEST_F(WebApiTest, FourUsersHaveContextsAndUserZeroIsOneOfThem) {
  const auto remove = [&](int32_t userId) {
    return run([=](Numbers&, RequestMessage&) { return manager().removeUser(userId); });
  };
  const host::CallLog deletions("web_api::deleteUserContext");
  EXPECT_EQ(remove(0), kOk);
  EXPECT_THAT(deletions.calls(), IsEmpty());

  for (const int32_t userId : {0, 1, 2, 3, 4}) {
    host::addSignedInUser(userId, {.accountId = 500U + userId});
  }
  for (const int32_t userId : {0, 1, 2, 3, 0}) {
    ASSERT_EQ(exchange(userId), kOk);
    EXPECT_EQ(host::takeWebRequests().at(0).userId, userId);
  }
  EXPECT_EQ(exchange(4), static_cast<int32_t>(0x8055b407));
  EXPECT_EQ(remove(2), kOk);
  EXPECT_EQ(exchange(4), kOk);
}

TEST_F(WebApiTest, SubscribesToTheEventsThatTheGameAskedFor) {
  const auto plain = [](const char* dataType) { return Pair(dataType, IsEmpty()); };
  const auto blockList = FieldsAre("", 3, ElementsAre(plain("zul:service:blocklist")));
  ASSERT_EQ(exchange(), kOk);
  EXPECT_THAT(host::pushFilters(),
              UnorderedElementsAre(
                  FieldsAre("", 3,
                            ElementsAre(Pair("zul:service:friendlist:friend",
                                             ElementsAre("trigger", "additionalTrigger")),
                                        plain("zul:service:presence:onlineStatus"))),
                  blockList,
                  FieldsAre("inGamePresence", 3,
                            ElementsAre(plain("zul:service:presence:gameData"),
                                        plain("zul:service:presence:gameStatus"),
                                        plain("zul:service:presence:gameTitleInfo"))),
                  FieldsAre("sessionInvitation", 3, ElementsAre(plain("zul:service:invitation")))));

  stop();
  params_.notificationOptions = {.blockListEvents = true};
  start();
  ASSERT_EQ(exchange(), kOk);
  EXPECT_THAT(host::pushFilters(), ElementsAre(blockList));
}

TEST_F(WebApiTest, AFailedSubscriptionIsUndoneAndRetried) {
  const std::tuple<const char*, int, size_t> cases[] = {
      {"net_ctl::getState", 1, 0},
      {"web_api::createHandle", 1, 0},
      {"web_api::createPushEventFilter", 3, 0},
      {"web_api::registerPushEventCallback", 4, 4},
  };
  for (const auto& [call, nth, filtersLeft] : cases) {
    SCOPED_TRACE(call);
    const host::CallFault fault(call, kInjectedError, nth);
    EXPECT_EQ(exchange(), kOk);
    EXPECT_EQ(host::pushFilters().size(), filtersLeft);
    EXPECT_EQ(pushBlockListEvent(), 0U);
  }
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(exchange(), kOk);
    EXPECT_EQ(host::pushFilters().size(), 4U);
    EXPECT_EQ(pushBlockListEvent(), 1U);
  }
}

TEST_F(WebApiTest, SubscriptionsWaitForTheNetwork) {
  host::disconnectNetwork();
  events_.waitFor(NetStateChange::kRequestType);
  exchange();
  EXPECT_EQ(pushBlockListEvent(), 0U);

  host::connectNetwork();
  events_.waitFor(NetStateChange::kRequestType);
  EXPECT_EQ(pushBlockListEvent(), 1U);
}

TEST_F(WebApiTest, ASessionFromSignInToSignOut) {
  host::logOut(kUser);
  host::logIn(kUser, kAccount);
  settle();
  events_.takeAll();
  const Usage signedOut = usage();

  host::signIn(kUser);
  events_.waitFor(UserStateChange::kRequestType);
  ASSERT_EQ(pushBlockListEvent(), 1U);
  EXPECT_EQ(events_.waitFor(UpdateBlockedUsersList::kRequestType).userId, kUser);

  {
    const host::CallHold stalled("web_api::sendRequest");
    const int32_t requestId = queue(exchange_);
    ASSERT_TRUE(stalled.waitUntilReached());
    ASSERT_EQ(Core::abortRequest(requestId), kOk);
    EXPECT_EQ(events_.waitForEnd(requestId).response->getReturnCode(), web_api::kErrorAborted);
  }

  reply_ = {.status = 429, .body = "slow down", .headers = {{kRateLimitHeader, "1700000030"}}};
  EXPECT_EQ(exchange(), web_api::serverError(429));
  EXPECT_EQ(response_.getServerError()->retryAfter, 30U);
  response_.reset();

  host::signOut(kUser);
  events_.waitFor(UserStateChange::kRequestType);
  EXPECT_EQ(pushBlockListEvent(), 0U);
  terminateService(ServiceType::kRanking);
  Usage now = usage();
  now.handles.erase("web_api::pushEventFilter");  // the filters stay for the next user
  EXPECT_EQ(now, signedOut);
}

TEST_F(WebApiTest, AReplyThatOverflowsTheJsonPoolFailsAlone) {
  stop();
  params_.memoryPools.jsonPoolSize = 16384;
  start();
  const auto parse = [](const std::string& text) {
    Json::Value value;
    return JsonAllocator::parse(text, &value);
  };
  const host::PrintCapture output;
  EXPECT_EQ(parse("[\"" + std::string(20000, 'x') + "\"]"), QEV_JSON_ERROR_NOMEM);
  EXPECT_THAT(output.text(),
              ::testing::StartsWith("[ZulToolkit2] Json allocate Fail. Not enough Memory. "
                                    "Provide more on ZulToolkit2 Init. size = "));
  EXPECT_EQ(parse("[1]"), kOk);
  EXPECT_EQ(parse(""), QEV_JSON_ERROR_PARSE);
  EXPECT_EQ(JsonAllocator::getInstance().initialize(), QEV_JSON_ERROR_ALREADY_INITIALIZED);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
