/*
 * Runs the presence entries against a scripted web host and checks both directions: the requests
 * that go out and the fields that a reply fills in. The fixture answers writes with 204, and its
 * helpers build a request, call the public entry and hand back the result code. Sent requests pile
 * up in the host until a test takes them, so each check must collect its own before the next
 * exchange. The two responses are fixture members that all calls in one test share.
 */
#include "qev/toolkit/presence.h"

#include <algorithm>
#include <string>
#include <vector>

#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using web_api::Method;

LocalizedGameStatus localized(std::string_view language, std::string_view gameStatus) {
  LocalizedGameStatus status;
  setField(status.language, language);
  setField(status.gameStatus, gameStatus);
  return status;
}

struct Input {
  std::string gameStatus{};
  std::string gameData{};
  std::vector<LocalizedGameStatus> localized{};
};

// The request borrows the localized array from `input`, so the input must outlive the call. The
// data copy stops at the field's size while gameDataSize keeps the full length, so 129 bytes reach
// the entry as an oversized count without overrunning the field.
PresenceSetPresenceRequest requestFor(const Input& input) {
  PresenceSetPresenceRequest request;
  setField(request.gameStatus, input.gameStatus);
  input.gameData.copy(reinterpret_cast<char*>(request.gameData), sizeof(request.gameData));
  request.gameDataSize = input.gameData.size();
  request.localizedGameStatuses = input.localized.data();
  request.numLocalizedGameStatuses = input.localized.size();
  return request;
}

class PresenceTest : public ToolkitTest {
 protected:
  PresenceTest() {
    host::addRoute(Method::kPut, "/", host::WebReply{.status = 204});
    host::addRoute(Method::kDelete, "/", host::WebReply{.status = 204});
  }

  int32_t set(const Input& input) { return presenceSetPresence(requestFor(input), &empty_); }

  static PresenceGetPresenceRequest getRequest(bool inContext = true) {
    PresenceGetPresenceRequest request;
    request.targetAccountId = 77;
    request.inContext = inContext;
    return request;
  }

  int32_t get(std::string reply, bool inContext = true) {
    host::addRoute(Method::kGet, "/", host::WebReply{.body = std::move(reply)});
    return presenceGetPresence(getRequest(inContext), &presence_);
  }

  int32_t remove(bool gameData, bool gameStatus) {
    PresenceDeletePresenceRequest request;
    request.deleteGameData = gameData;
    request.deleteGameStatus = gameStatus;
    return presenceDeletePresence(request, &empty_);
  }

  // Taking the requests empties the host's record, so each call reports just the paths sent since
  // the last one.
  static std::vector<std::string> sentPaths() {
    std::vector<std::string> paths;
    for (const host::WebRequest& request : host::takeWebRequests()) {
      paths.push_back(request.path);
    }
    return paths;
  }

  const Presence& presence() { return *presence_.get(); }

  Response<Empty> empty_;
  Response<Presence> presence_;
};

constexpr const char* kPresenceReply = R"({"zulId":"bob","presence":{
  "onlineStatus":"online","platform":"LUM4",
  "incontextInfoList":[{"gameStatus":"here","gameData":"AQID"}],
  "platformInfoList":[{"gameStatus":"first"},{"gameStatus":"second"}]}})";

TEST_F(PresenceTest, EntriesRefuseBadArguments) {
  // In order: nothing to set, localized texts without a default status, then one text or block too
  // long in each row. The refused lengths 129, 192, 16 and 97 include the terminator where the
  // field is a string, so 128 data bytes and texts of 191 and 96 still pass elsewhere in these
  // tests.
  const Input refused[] = {
      {},
      {"", "data", {localized("en", "x")}},
      {"status", std::string(129, 'd')},
      {std::string(192, 's')},
      {"status", "", {localized("en", "x"), localized(std::string(16, 'l'), "x")}},
      {"status", "", {localized("en", std::string(97, 's'))}},
  };
  for (const Input& input : refused) {
    EXPECT_EQ(set(input), kIncorrectArguments) << &input - refused;
  }

  const Input one = {"status", "", {localized("en", "x")}};
  PresenceSetPresenceRequest request = requestFor(one);
  // The smallest count whose size in bytes no longer fits in 64 bits. Multiplied without a check
  // it would wrap to a small number, so the entry has to report a failed allocation.
  request.numLocalizedGameStatuses = ~uint64_t{0} / sizeof(LocalizedGameStatus) + 1;
  EXPECT_EQ(presenceSetPresence(request, &empty_), kFailedToAllocate);
  request.localizedGameStatuses = nullptr;
  request.numLocalizedGameStatuses = 1;
  EXPECT_EQ(presenceSetPresence(request, &empty_), kIncorrectArguments);

  EXPECT_EQ(presenceGetPresence({}, &presence_), kIncorrectArguments);
  EXPECT_EQ(remove(false, false), kIncorrectArguments);
  // None of the refusals above, the failed allocation included, may have reached the network.
  EXPECT_THAT(sentPaths(), IsEmpty());
}

TEST_F(PresenceTest, WhatIsSetChoosesTheResourceAndTheBody) {
  const std::vector two = {localized("en", "a"), localized("fr-CA", "b")};
  // Ends with the brace that closes the whole body, so a case can only put it last.
  const std::string twoJson =
      R"("localizedGameStatus" : [{"zulLanguage":"en","gameStatus":"a"},{"zulLanguage":"fr-CA","gameStatus":"b"}]})";
  struct Case {
    Input input;
    std::string resource;
    std::string body;
  };
  // A status alone goes to gameStatus, data alone to gameData, and both together to inGamePresence
  // in a single request. Data travels as base64, so the two bytes "ab" become "YWI=". Localized
  // texts extend the body but do not change the resource.
  const Case cases[] = {
      {{"s"}, "gameStatus", R"({"gameStatus":"s"})"},
      {{"s", "", two}, "gameStatus", R"({"gameStatus":"s",)" + twoJson},
      {{"", "ab"}, "gameData", R"({"gameData":"YWI="})"},
      {{"s", "ab"}, "inGamePresence", R"({"gameStatus":"s","gameData":"YWI="})"},
      {{"s", "ab", two}, "inGamePresence", R"({"gameStatus":"s","gameData":"YWI=",)" + twoJson},
  };
  for (const auto& [input, resource, body] : cases) {
    ASSERT_EQ(set(input), kOk);
    const host::WebRequest sent = host::takeWebRequests().at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:userProfile");
    EXPECT_EQ(sent.path, "/v1/users/1001/presence/" + resource + "?notificationWithData=true");
    EXPECT_EQ(sent.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(sent.body, body);
  }

  // The option belongs to the start parameters, so the toolkit is restarted for the new value to
  // reach the query.
  stop();
  params_.notificationOptions.inGamePresenceEvents = false;
  start();
  ASSERT_EQ(set({"s"}), kOk);
  EXPECT_EQ(host::takeWebRequests().at(0).query("notificationWithData"), "false");
}

TEST_F(PresenceTest, AnIndependentParserRecoversTheLongestTexts) {
  std::string everyAsciiByte;
  std::string data;
  // The loop's last step, 128, adds a two-byte and a three-byte UTF-8 character after the 127
  // ASCII ones. The data gets the even values 2 to 254, and then 256 cut to a zero byte, which
  // makes 128 bytes with an embedded null.
  for (int byte = 1; byte <= 128; ++byte) {
    everyAsciiByte += byte < 128 ? std::string(1, static_cast<char>(byte)) : "\xc3\xa9\xe2\x82\xac";
    data += static_cast<char>(byte * 2);
  }
  // The first input fills each status to its limit with control characters, which JSON must
  // escape. The second has text that looks like JSON structure, format specifiers and an escape,
  // all of which must come back literally. Dropping one data byte also changes the base64 padding:
  // 128 bytes end in one '=', 127 in two.
  const Input inputs[] = {
      {std::string(191, '\x01'), data,
       std::vector(8, localized("\x02\x03\"\\\n", std::string(96, '\x1f')))},
      {everyAsciiByte, data.substr(1), {localized("en", R"(","gameData":"%s%n\u0041)")}},
  };
  for (const Input& input : inputs) {
    std::string expected = hexOf(input.gameStatus) + "\n" + hexOf(input.gameData) + "\n";
    for (const LocalizedGameStatus& status : input.localized) {
      expected += hexOf(status.language) + "\n" + hexOf(status.gameStatus) + "\n";
    }
    ASSERT_EQ(set(input), kOk);
    EXPECT_EQ(decodedByPython(BODY_DECODER, host::takeWebRequests().at(0).body), expected);
  }
}

TEST_F(PresenceTest, TheGameMayReuseItsArrayOnceTheEntryReturns) {
  Input input = {"s", "", {localized("en", "before")}};
  // The hold stops the request before its body is built. The array is then overwritten in place,
  // so "before" can appear in the body only if the entry copied the elements before it returned.
  host::CallHold hold("online_manager::getAccountId");
  const int32_t id = presenceSetPresence(asynchronous(requestFor(input)), &empty_);
  input.localized[0] = localized("en", "after");
  hold.release();
  events_.waitForEnd(id);
  EXPECT_THAT(host::takeWebRequests().at(0).body, ::testing::HasSubstr("before"));
}

TEST_F(PresenceTest, TheContextChoosesTheListThatIsRead) {
  ASSERT_EQ(get(kPresenceReply), kOk);
  // The reply holds no account ID, so 77 can only come from the request. The reset further down
  // keeps it too, while the status and the list are cleared.
  EXPECT_EQ(presence().user.accountId, 77U);
  EXPECT_STREQ(presence().user.onlineId, "bob");
  ASSERT_EQ(presence().numPresenceInfos(), 1U);
  EXPECT_STREQ(presence().presenceInfos[0].gameStatus, "here");

  ASSERT_EQ(get(kPresenceReply, /*inContext=*/false), kOk);
  ASSERT_EQ(presence().numPresenceInfos(), 2U);
  EXPECT_STREQ(presence().presenceInfos[1].gameStatus, "second");
  EXPECT_THAT(sentPaths(), ElementsAre("/v1/users/77/presence?type=incontext&presenceDetail=true",
                                       "/v1/users/77/presence?type=platform&presenceDetail=true"));

  presence_.reset();
  EXPECT_EQ(presence().user.accountId, 77U);
  EXPECT_EQ(presence().onlineStatus, OnlineStatus::kNone);
  EXPECT_EQ(presence().numPresenceInfos(), 0U);
}

TEST_F(PresenceTest, StatusAndPlatformTextsMapBySortOrder) {
  struct Case {
    std::string status;
    std::string platform;
    std::pair<uint32_t, uint32_t> values;
  };
  // Texts that sort after "online" or "LUM4" give 2, even unknown ones such as "online2" and
  // "LUM5". Texts that sort before them need an exact match: "offline" gives 3 and "LUM3" gives 1,
  // but "on" and "LUM35" give 0. The accented letter starts with byte 0xc3, which sorts last only
  // when bytes compare as unsigned.
  const Case cases[] = {
      {"online", "LUM4", {1, 3}},  {"standby", "LUMPAD", {2, 2}},    {"offline", "LUM3", {3, 1}},
      {"online2", "LUM5", {2, 2}}, {"\xc3\xa9", "\xc3\xa9", {2, 2}}, {"on", "LUM35", {0, 0}},
  };
  const auto valuesOf = [](const auto& record) {
    return std::pair(static_cast<uint32_t>(record.onlineStatus),
                     static_cast<uint32_t>(record.platform));
  };
  for (const auto& [status, platform, values] : cases) {
    const std::string both = R"("onlineStatus":")" + status + R"(","platform":")" + platform + '"';
    ASSERT_EQ(
        get(R"({"zulId":"bob","presence":{)" + both + R"(,"incontextInfoList":[{)" + both + "}]}}"),
        kOk);
    EXPECT_EQ(valuesOf(presence()), values) << both;
    EXPECT_EQ(valuesOf(presence().presenceInfos[0]), values) << both;
  }
}

TEST_F(PresenceTest, OverlongValuesAreCut) {
  // Four '/' decode to three bytes of 0xff, so 400 of them give 300 bytes, of which the 128 that
  // fit are kept.
  const std::string text = '"' + std::string(400, '/') + '"';  // also base64 for bytes of 0xff
  ASSERT_EQ(get(R"({"zulId":"bob","presence":{"incontextInfoList":[{"gameStatus":)" + text +
                R"(,"gameData":)" + text + R"(,"gameTitleInfo":{"zulTitleId":)" + text +
                R"(,"titleName":)" + text + "}}]}}"),
            kOk);
  const PresenceInfo& info = presence().presenceInfos[0];
  EXPECT_EQ(info.titleId, std::string(12, '/'));
  EXPECT_EQ(info.titleName, std::string(127, '/'));
  EXPECT_EQ(info.gameStatus, std::string(191, '/'));
  EXPECT_EQ(info.gameDataSize, 128U);
  EXPECT_THAT(info.gameData, Each(0xff));
}

TEST_F(PresenceTest, AReadEndsAtWhatItCannotUse) {
  // An empty body counts as success, but a presence without "zulId" is an error, and the online
  // status beside it is not stored.
  EXPECT_EQ(get(""), kOk);
  EXPECT_EQ(get(R"({"presence":{"onlineStatus":"online"}})"), web_api::kErrorInvalidArgument);
  EXPECT_EQ(presence().onlineStatus, OnlineStatus::kNone);

  // The second allocation fails after the user has been read and before the online status is
  // stored, so the payload keeps "bob" and no status.
  const host::CallFault fault(kGameAllocate, kInjectedError, /*nth=*/2);  // after the error record
  EXPECT_EQ(get(kPresenceReply), kFailedToAllocate);
  EXPECT_STREQ(presence().user.onlineId, "bob");
  EXPECT_EQ(presence().onlineStatus, OnlineStatus::kNone);
}

TEST_F(PresenceTest, GameDataIsDeletedFirstAndItsFailureKeepsTheStatus) {
  const std::string data = "/v1/users/1001/presence/gameData";
  const std::string status = "/v1/users/1001/presence/gameStatus";
  EXPECT_EQ(remove(true, true), kOk);
  EXPECT_THAT(sentPaths(), ElementsAre(data, status));
  EXPECT_EQ(remove(true, false), kOk);
  EXPECT_THAT(sentPaths(), ElementsAre(data));
  EXPECT_EQ(remove(false, true), kOk);
  EXPECT_THAT(sentPaths(), ElementsAre(status));

  // The route for the exact path wins over the "/" route from the constructor. With the data
  // refused, the status request must not be sent at all.
  host::addRoute(Method::kDelete, data, host::WebReply{.status = 500});
  EXPECT_EQ(remove(true, true), web_api::serverError(500));
  EXPECT_THAT(sentPaths(), ElementsAre(data));
}

TEST_F(PresenceTest, AnAbortEndsTheExchange) {
  EXPECT_EQ(abortDuringSend(presenceGetPresence, getRequest(), presence_), web_api::kErrorAborted);
}

TEST_F(PresenceTest, EveryFailureIsClean) {
  const Input input = {"s", "ab", std::vector(9, localized("en", std::string(96, 'x')))};
  expectEveryFailureIsClean({.run = [&] { return set(input); }});
  expectEveryFailureIsClean({.run = [&] { return remove(true, true); }});
  // A read can fail with part of the payload filled in, as with "bob" above, hence the reset as
  // its restore step.
  expectEveryFailureIsClean(
      {.run = [&] { return get(kPresenceReply); }, .restore = [&] { presence_.reset(); }});
}

}  // namespace
}  // namespace qev::toolkit::zul::test
