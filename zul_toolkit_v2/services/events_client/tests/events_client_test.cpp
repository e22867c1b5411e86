#include "qev/toolkit/events_client.h"

#include <string>
#include <utility>
#include <vector>

#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;
using ::testing::StrEq;

using GetEvent = EventsClientGetEventRequest;
using EventType = EventsClientEventType;

constexpr const char* kListReply = R"({"events":[{"eventId":<id>,"eventType":"video",
  "eventName":<name>,"lastUpdate":<updated>,"registeredUserCount":5000000000,
  "bannerImageUrl":<banner>,"duration":{"registerStartDate":<d1>,"registerEndDate":<d2>,
  "eventStartDate":<d3>,"eventEndDate":<d4>}},{"eventId":"second"}]})";

// It describes all three types of event, of which only one may be read.
std::string fullReply(const std::string& type, const std::string& provider = "TWITCH") {
  return R"({"eventType":")" + type + R"(","eventId":<id>,"lastUpdate":<updated>,
    "registeredUserCount":5000000000,"closed":true,
    "userStatus":{"status":"registered","autoBootPreference":{"autoBootFlag":true}},
    "eventData":{"bannerImageUrl":<banner>,"backgroundImageUrl":<image>,
      "backgroundMusicUrl":<music>,"rewardsImageUrl":<prizeImage>,"titleIconImageUrl":<icon>},
    "eventDetail":{"duration":{"registerStartDate":<d1>,"registerEndDate":<d2>,
      "eventStartDate":<d3>,"eventEndDate":<d4>},"lumVantor":false,"titleName":<title>,
      "eventName":<name>,"promoterName":<promoter>,"description":")" +
         cut("about", 6000) + R"(","externalLinkUrl":<link>,"rewards":<prize>,
      "requirements":<needs>,"fontColor":{"r":1,"g":2,"b":3},"tileColor":{"r":4,"g":5,"b":6},
      "focusColor":{"r":7,"g":8,"b":265},"tileOpacity":266,
      "relatedEvents":[<r1>,"r2","r3","r4","r5","r6","r7"]},
    "inGameDetail":{"bootArgument":"AQID"},"kelvaraDetail":{"tag":<tag>,"contentId":<content>},
    "officialBroadCastDetail":{"channel":<channel>,"serviceProvider":")" +
         provider + R"("}})";
}

GetEvent listed(const std::vector<std::string>& ids) {
  GetEvent request;
  request.serviceLabel = 7;
  for (size_t index = 0; index < ids.size(); ++index) {
    setField(request.eventIds[index].id, ids[index]);
  }
  return request;
}

GetEvent page(uint64_t limit, uint32_t sort = 0, uint32_t target = 1) {
  GetEvent request = listed({});
  request.targetEvents = GetEvent::Target(target);
  request.sort = GetEvent::Sort(sort);
  request.limit = limit;
  request.offset = ~uint64_t{0};
  return request;
}

class EventsClientTest : public ToolkitTest {
 protected:
  int32_t get(const GetEvent& request, const std::string& reply = "") {
    host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = withOverlongTexts(reply)});
    return eventsClientGetEvent(request, &response_);
  }

  EventsClientEvent getInFull(const std::string& reply) {
    EXPECT_EQ(get(listed({"e"}), reply), kOk);
    EXPECT_EQ(events().size(), 1U);
    return events()[0];
  }

  const OwnedArray<EventsClientEvent>& events() { return response_.get()->events; }

  Response<EventsClientEvents> response_;
};

void expectTheOutline(const EventsClientEvent& event) {
  EXPECT_EQ(event.eventId.id, cut("id", 37));
  EXPECT_EQ(event.eventName, cut("name", 256));
  EXPECT_EQ(event.lastUpdate, cut("updated", 20));
  EXPECT_EQ(event.bannerImageUrl, cut("banner", 512));
  EXPECT_EQ(event.registeredUserCount, 5'000'000'000U);
  EXPECT_THAT(event.duration, FieldsAre(StrEq(cut("d1", 20)), StrEq(cut("d2", 20)),
                                        StrEq(cut("d3", 20)), StrEq(cut("d4", 20))));
}

TEST_F(EventsClientTest, TheEntryNeedsAFirstIdOrAPageSize) {
  for (const GetEvent& request : {listed({"", "b"}), page(0), page(101)}) {
    EXPECT_EQ(get(request), kIncorrectArguments);
  }
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(EventsClientTest, TheTargetAndTheNumberOfIdsChooseThePath) {
  const std::string fields =
      "&fields=eventId,eventType,eventName,lastUpdate,duration,registeredUserCount,bannerImageUrl";
  const std::string all = "?targetEvents=all" + fields;
  const std::string custom = "?targetEvents=custom" + fields + "&eventIds=";
  const std::string full =
      "?fields=eventId,eventType,userStatus,registeredUserCount,lastUpdate,closed,eventDetail,"
      "eventData,inGameDetail,officialBroadCastDetail,kelvaraDetail";
  const std::string offset = "&offset=18446744073709551615";
  GetEvent pageWithAnId = page(1, 1);
  pageWithAnId.eventIds[0] = {"ignored"};

  const std::pair<GetEvent, std::string> cases[] = {
      {page(100), all + "&limit=100" + offset + "&sort=eventStartDate"},
      {pageWithAnId, all + "&limit=1" + offset + "&sort=eventEndDate"},
      {page(2, 7), all + "&limit=2" + offset + "&sort=registeredUserCount"},
      {page(0, 0, 2), custom},
      {listed({"a/b", "", "c"}), "/a%2Fb" + full},
      {listed({std::string(38, 'x')}), "/" + std::string(37, 'x') + full},
      {listed({"a,b", "c"}), custom + "a%2Cb,c"},
      {listed(std::vector<std::string>(16, "i")), custom + "i,i,i,i,i,i,i,i,i,i,i,i,i,i,i,i"},
  };
  for (const auto& [request, path] : cases) {
    ASSERT_EQ(get(request), kOk);
    EXPECT_TRUE(events().empty());
    const host::WebRequest sent = host::takeWebRequests().at(0);
    EXPECT_EQ(sent.apiGroup, "sdk:eventsClient");
    EXPECT_EQ(sent.path, "/v1/zulServiceLabels/7/events" + path);
  }
  EXPECT_EQ(get(listed({".."})), kIncorrectArguments);
}

TEST_F(EventsClientTest, AListHasNoDetails) {
  for (const GetEvent& request : {page(2), listed({"a", "b"})}) {
    ASSERT_EQ(get(request, kListReply), kOk);
    ASSERT_EQ(response_.get()->numEvents(), 2U);
    expectTheOutline(events()[0]);
    EXPECT_EQ(events()[0].eventType, EventType::kKelvara);
    EXPECT_FALSE(events()[0].hasDetail || events()[0].detail);
    EXPECT_STREQ(events()[1].eventId.id, "second");
    EXPECT_EQ(events()[1].eventType, EventType::kInGame);
  }
  EXPECT_EQ(get(page(2), "{"), kJsonParseError);
  EXPECT_TRUE(events().empty());
}

TEST_F(EventsClientTest, OneEventIsReadInFull) {
  const EventsClientEvent event = getInFull(fullReply("inGame"));
  expectTheOutline(event);
  ASSERT_TRUE(event.hasDetail && event.detail);
  const EventsClientEventDetail& detail = *event.detail;
  EXPECT_THAT(detail.userStatus, FieldsAre(1, true));
  EXPECT_THAT(detail.eventData, FieldsAre(StrEq(cut("icon", 512)), StrEq(cut("music", 512)),
                                          StrEq(cut("image", 512)), StrEq(cut("prizeImage", 512))));
  EXPECT_TRUE(detail.closed);
  EXPECT_FALSE(detail.lumVantor);
  EXPECT_THAT(detail.fontColor, FieldsAre(1, 2, 3));
  EXPECT_THAT(detail.tileColor, FieldsAre(4, 5, 6));
  EXPECT_THAT(detail.focusColor, FieldsAre(7, 8, 9));
  EXPECT_EQ(detail.tileOpacity, 10);
  const auto id = [](const std::string& text) { return FieldsAre(StrEq(text)); };
  EXPECT_THAT(detail.relatedEvents,
              ElementsAre(id(cut("r1", 37)), id("r2"), id("r3"), id("r4"), id("r5"), id("r6")));
  EXPECT_EQ(detail.titleName, cut("title", 128));
  EXPECT_EQ(detail.promoterName, cut("promoter", 128));
  EXPECT_EQ(detail.description, cut("about", 5000));
  EXPECT_EQ(detail.rewards, cut("prize", 500));
  EXPECT_EQ(detail.externalLinkUrl, cut("link", 1000));
  EXPECT_EQ(detail.requirements, cut("needs", 500));

  const EventsClientEvent bare =
      getInFull(R"({"userStatus":{"status":"unregistered"},"eventDetail":{"lumVantor":true}})");
  EXPECT_THAT(bare.detail->userStatus, FieldsAre(0, false));
  EXPECT_TRUE(bare.detail->lumVantor);
  EXPECT_EQ(bare.detail->inGameDetail.bootArgumentSize(), 1U);
}

TEST_F(EventsClientTest, TheTypeChoosesWhichDetailIsRead) {
  struct Case {
    std::string type;
    std::string provider;
    uint32_t eventType;
    uint32_t serviceProvider;
  };
  const Case cases[] = {
      {"officialBroadCas", "TWITCH", 1, 0},  {"officialBroadCast", "USTREAM", 2, 1},
      {"officialBroadCast", "TWITCH", 2, 2}, {"officialBroadCast", "YTLIVE", 2, 3},
      {"officialBroadCast", "other", 2, 0},  {"officialBroadCasts", "TWITCH", 3, 0}};
  for (const auto& [type, provider, eventType, serviceProvider] : cases) {
    SCOPED_TRACE(type + " " + provider);
    const EventsClientEvent event = getInFull(fullReply(type, provider));
    const EventsClientEventDetail& detail = *event.detail;
    EXPECT_EQ(event.eventType, EventType(eventType));
    EXPECT_STREQ(detail.inGameDetail.bootArgument.get(), eventType == 1 ? "AQID" : nullptr);
    EXPECT_EQ(detail.inGameDetail.bootArgumentSize(), eventType == 1 ? 5U : 0U);
    EXPECT_EQ(static_cast<uint32_t>(detail.officialBroadCastDetail.serviceProvider),
              serviceProvider);
    EXPECT_EQ(detail.officialBroadCastDetail.channel, eventType == 2 ? cut("channel", 400) : "");
    EXPECT_EQ(detail.kelvaraDetail.tag, eventType == 3 ? cut("tag", 256) : "");
    EXPECT_EQ(detail.kelvaraDetail.contentId, eventType == 3 ? cut("content", 36) : "");
  }
}

TEST_F(EventsClientTest, ACopyOwnsItsDetailWhateverTheFlagSays) {
  EventsClientEvent source = getInFull(fullReply("inGame"));
  source.hasDetail = false;
  EventsClientEvent copy;
  copy.copyFrom(source);
  EXPECT_NE(copy.detail.get(), source.detail.get());
  source.reset();
  copy.copyFrom(copy);
  ASSERT_TRUE(copy.detail);
  EXPECT_STREQ(copy.detail->inGameDetail.bootArgument.get(), "AQID");
}

TEST_F(EventsClientTest, AFailedCopyLosesTheEventOrOnlyItsBootArgument) {
  const EventsClientEvent source = getInFull(fullReply("inGame"));
  const auto copyFailing = [&](int nth) {
    const host::CallFault fault(kGameAllocate, kInjectedError, nth);
    return EventsClientEvent(source);
  };
  const EventsClientEvent withoutDetail = copyFailing(1);
  EXPECT_FALSE(withoutDetail.hasDetail || withoutDetail.detail);
  EXPECT_STREQ(withoutDetail.eventName, "");

  const EventsClientEvent withoutArgument = copyFailing(2);
  expectTheOutline(withoutArgument);
  EXPECT_EQ(withoutArgument.detail->inGameDetail.bootArgumentSize(), 0U);
  EXPECT_EQ(withoutArgument.detail->rewards, cut("prize", 500));
}

TEST_F(EventsClientTest, ResettingADetailKeepsItsRecords) {
  EventsClientEvent event = getInFull(fullReply("inGame"));
  EventsClientEventDetail& detail = *event.detail;
  detail.lumVantor = true;
  detail.reset();
  EXPECT_FALSE(detail.lumVantor || detail.closed || detail.tileOpacity != 0);
  EXPECT_EQ(std::string(detail.titleName) + detail.promoterName + detail.description +
                detail.rewards + detail.externalLinkUrl + detail.requirements,
            "");
  EXPECT_STREQ(detail.inGameDetail.bootArgument.get(), "AQID");
  EXPECT_STREQ(detail.relatedEvents[1].id, "r2");
  EXPECT_THAT(detail.tileColor, FieldsAre(4, 5, 6));
}

TEST_F(EventsClientTest, WithoutMemoryForTheCallTheEarlierEventsStay) {
  ASSERT_EQ(get(page(2), kListReply), kOk);
  const host::CallFault fault(host::CallFilter(kPoolAllocate).onThread(kMainThread),
                              kInjectedError);
  EXPECT_EQ(get(page(2)), kFailedToAllocate);
  EXPECT_EQ(events().size(), 2U);
}

TEST_F(EventsClientTest, EveryOtherFailureLeavesNoEvents) {
  const std::pair<GetEvent, std::string> cases[] = {{page(2), R"({"events":[{},{}]})"},
                                                    {listed({"e"}), R"({"inGameDetail":{}})"}};
  for (const auto& each : cases) {
    expectEveryFailureIsClean({.run = [&] {
      const int32_t result = get(each.first, each.second);
      EXPECT_EQ(events().empty(), result < 0);
      response_.reset();
      return result;
    }});
  }
  EXPECT_EQ(abortDuringSend(eventsClientGetEvent, page(1), response_), web_api::kErrorAborted);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
