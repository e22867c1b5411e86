#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "qev/toolkit/activity_feed.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ActionType = ActivityFeedAction::Type;
using InGameStory = ActivityFeedPostInGameStoryRequest;

constexpr ActivityFeedCaption kCaption = {"en", "Won the cup"};
constexpr ActivityFeedCaption kCondensedCaption = {"fr", "Victoire"};

InGameStory smallestStory() {
  InGameStory story;
  story.captions = &kCaption;
  story.numCaptions = 1;
  story.condensedCaptions = &kCondensedCaption;
  story.numCondensedCaptions = 1;
  return story;
}

InGameStory storyWithEachAction() {
  InGameStory story = smallestStory();
  story.actions[0] = {.uri = "u", .buttonCaptions = {}, .type = ActionType::kUrl};
  story.actions[1] = {
      .productCategoryLabel = "c", .buttonCaptions = {}, .type = ActionType::kStore};
  story.actions[2].type = ActionType::kStartGame;
  return story;
}

void setArguments(ActivityFeedAction& action, std::string_view arguments) {
  action.startArguments = arguments.data();
  action.startArgumentsSize = arguments.size();
}

void unterminate(std::span<char> field) { std::ranges::fill(field, 'x'); }

void fillToTheLimit(std::span<char> field, char byte) {
  std::ranges::fill(field.first(field.size() - 1), byte);
}

std::string repeated(size_t count, const std::string& text, const std::string& separator = "") {
  std::string all = text;
  for (size_t index = 1; index < count; ++index) {
    all += separator + text;
  }
  return all;
}

// Makes up texts that need escaping, and keeps them as the decoder is to print them.
class RandomTexts {
 public:
  std::string next(size_t maxLength) {
    static const std::string kPieces[] = {
        "\"", "\\", "/", "%s", "\\u0041", "\x7f", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x8f\x86"};
    constexpr size_t kLongestPiece = 6;
    std::string text;
    while (text.size() + kLongestPiece <= maxLength) {
      const auto controlByte = static_cast<char>(1 + random_() % 0x1f);
      text +=
          random_() % 3 == 0 ? std::string{controlByte} : kPieces[random_() % std::size(kPieces)];
    }
    expect(text);
    return text;
  }

  void fill(std::span<char> field) { setField(field, next(field.size() - 1)); }

  template <class Caption>
  void fillCaptions(std::span<Caption> captions) {
    for (Caption& caption : captions) {
      fill(caption.languageCode);
      fill(caption.text);
    }
  }

  void expect(std::string_view text) { lines_ += hexOf(text) + "\n"; }
  std::string takeLines() { return std::exchange(lines_, {}); }

 private:
  std::mt19937 random_{11};
  std::string lines_;
};

class FeedPostingTest : public ToolkitTest {
 protected:
  FeedPostingTest() { host::addRoute(web_api::Method::kPost, "/", host::WebReply{.status = 201}); }

  int32_t post(const InGameStory& story) { return activityFeedPostInGameStory(story, &response_); }

  int32_t post(const ActivityFeedPostPlayedWithRequest& story) {
    return activityFeedPostPlayedWith(story, &response_);
  }

  std::string bodyOf(const auto& story) {
    EXPECT_EQ(post(story), kOk);
    return host::takeWebRequests().at(0).body;
  }

  Response<Empty> response_;
};

TEST_F(FeedPostingTest, APlayedWithStoryNamesUpToNineteenPlayers) {
  const std::string opening =
      R"({"source":{"type":"ONLINE_ID","accountId":"1001"},"storyType":"PLAYED_WITH","targets":[)";
  ActivityFeedPostPlayedWithRequest story;
  setField(story.description, "Raid");
  story.accountIds[0] = 5;  // not in use
  EXPECT_EQ(bodyOf(story), opening + R"({"meta":"Raid","type":"PLAYED_DESCRIPTION"}]})");

  fillToTheLimit(story.description, '"');
  std::iota(std::begin(story.accountIds), std::end(story.accountIds), 18446744073709551510U);
  story.numAccountIds = 19;
  std::string players;
  for (int lastDigits = 10; lastDigits < 29; ++lastDigits) {
    players += R"(,{"type":"ONLINE_ID","accountId":"184467440737095515)" +
               std::to_string(lastDigits) + R"("})";
  }
  EXPECT_EQ(bodyOf(story), opening + R"({"meta":")" + repeated(2083, R"(\")") +
                               R"(","type":"PLAYED_DESCRIPTION"})" + players + "]}");
}

TEST_F(FeedPostingTest, ABadPlayedWithStoryIsRefused) {
  const std::function<void(ActivityFeedPostPlayedWithRequest&)> faults[] = {
      [](auto& story) { story.numAccountIds = 20; },
      [](auto& story) { story.accountIds[18] = 0; },
      [](auto& story) { story.description[0] = '\0'; },
      [](auto& story) { unterminate(story.description); },
  };
  for (const auto& spoil : faults) {
    ActivityFeedPostPlayedWithRequest story;
    std::ranges::fill(story.accountIds, 5);
    story.numAccountIds = 19;
    setField(story.description, "Raid");
    spoil(story);
    EXPECT_EQ(post(story), kIncorrectArguments) << &spoil - faults;
  }
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(FeedPostingTest, TheSmallestInGameStoryHasNoOptionalMember) {
  EXPECT_EQ(bodyOf(smallestStory()),
            R"({"captions":{"en":"Won the cup"},"condensedCaptions":{"fr":"Victoire"},)"
            R"("source":{"type":"ONLINE_ID","meta":"alice","accountId":"1001"},)"
            R"("storyType":"IN_GAME_POST","subType":0,)"
            R"("targets":[{"type":"ONLINE_ID","meta":"alice","accountId":"1001"}]})");
}

TEST_F(FeedPostingTest, TheFullestInGameStoryArrivesWhole) {
  InGameStory story = storyWithEachAction();
  std::vector captions(40, kCaption);
  std::vector condensed(35, kCondensedCaption);
  std::ranges::for_each(captions, [](auto& caption) { fillToTheLimit(caption.text, '"'); });
  std::ranges::for_each(condensed, [](auto& caption) { fillToTheLimit(caption.text, '\\'); });
  story.captions = captions.data();
  story.numCaptions = captions.size();
  story.condensedCaptions = condensed.data();
  story.numCondensedCaptions = condensed.size();
  story.subType = -7;
  fillToTheLimit(story.storyComment, '\n');
  fillToTheLimit(story.media.largeImageUrl, '\x01');
  fillToTheLimit(story.media.videoUrl, '\x02');
  for (ActivityFeedAction& action : story.actions) {
    fillToTheLimit(action.imageUrl, '\t');
    std::ranges::fill(action.buttonCaptions,
                      ActivityFeedButtonCaption{"fifteen-letters", "twenty letters, too."});
  }
  fillToTheLimit(story.actions[0].uri, 'u');
  fillToTheLimit(story.actions[1].productCategoryLabel, 'c');
  story.actions[1].serviceLabel = -3;
  const std::string arguments(5000, 'a');
  setArguments(story.actions[2], arguments);

  const std::string button = R"(,"buttonCaptions":{)" +
                             repeated(32, R"("fifteen-letters":"twenty letters, too.")", ",") +
                             R"(},"imageUrl":")" + repeated(255, R"(\t)") + R"("})";
  const std::string pieces[] = {
      R"({"captions":{)" + repeated(40, R"("en":")" + repeated(511, R"(\")") + '"', ","),
      R"(},"condensedCaptions":{)" + repeated(35, R"("fr":")" + repeated(511, R"(\\)") + '"', ","),
      R"(},"storyComment":")" + repeated(1000, R"(\n)"),
      R"(","source":{"type":"ONLINE_ID","meta":"alice","accountId":"1001"},"actions":[)",
      R"({"type":"url","uri":")" + repeated(255, "u") + R"(","platform":"LUM4")" + button,
      R"(,{"type":"store","platform":"LUM4","serviceLabel":"-3","productCategoryLabel":")",
      repeated(31, "c") + '"' + button,
      R"(,{"type":"startgame","platform":"LUM4","startArguments":")" + arguments + '"' + button,
      R"(],"storyType":"IN_GAME_POST","subType":-7,"targets":[)",
      R"({"meta":")" + repeated(255, R"(\u0001)") + R"(","type":"LARGE_IMAGE_URL"},)",
      R"({"meta":")" + repeated(255, R"(\u0002)") + R"(","type":"VIDEO_URL"},)",
      R"({"type":"ONLINE_ID","meta":"alice","accountId":"1001"}]})",
  };
  EXPECT_EQ(bodyOf(story), std::accumulate(std::begin(pieces), std::end(pieces), std::string()));
}

TEST_F(FeedPostingTest, WhatIsNotSentIsNeitherCheckedNorRead) {
  InGameStory story = smallestStory();
  auto& [unknown, url, start] = story.actions;
  unknown.type = ActionType{4};
  unterminate(unknown.imageUrl);
  unterminate(unknown.buttonCaptions[0].text);
  unknown.startArguments = &unknown;
  unknown.startArgumentsSize = UINT64_MAX;

  url = {.uri = "u",
         .buttonCaptions = {{"en", "Go"}, {"fr", ""}, {"de", "Los"}},
         .type = ActionType::kUrl};
  unterminate(url.productCategoryLabel);
  unterminate(url.buttonCaptions[1].languageCode);
  unterminate(url.buttonCaptions[3].text);
  url.startArgumentsSize = 9;

  start.type = ActionType::kStartGame;
  unterminate(start.uri);
  setArguments(start, {"one\0two", 7});
  setField(story.media.videoUrl, "v");

  EXPECT_THAT(
      bodyOf(story),
      HasSubstr(
          R"("actions":[{"type":"url","uri":"u","platform":"LUM4","buttonCaptions":{"en":"Go"}},)"
          R"({"type":"startgame","platform":"LUM4","startArguments":"one"}],)"
          R"("storyType":"IN_GAME_POST","subType":0,"targets":[{"meta":"v","type":"VIDEO_URL"},)"));
  EXPECT_THAT(bodyOf(storyWithEachAction()), HasSubstr(R"("startArguments":""}],)"));
}

TEST_F(FeedPostingTest, ABadInGameStoryIsRefused) {
  ActivityFeedCaption badLanguage[] = {kCaption, kCaption};
  ActivityFeedCaption badText = kCaption;
  unterminate(badLanguage[1].languageCode);
  unterminate(badText.text);

  struct Case {
    std::function<void(InGameStory&)> spoil;
    int32_t result = kIncorrectArguments;
  };
  const Case cases[] = {
      {[](auto& story) { story.captions = nullptr; }},
      {[](auto& story) { story.numCaptions = 0; }},
      {[](auto& story) { story.condensedCaptions = nullptr; }},
      {[](auto& story) { story.numCondensedCaptions = 0; }},
      {[](auto& story) { story.actions[0].uri[0] = '\0'; }},
      {[](auto& story) { story.actions[1].productCategoryLabel[0] = '\0'; }},
      {[](auto& story) { story.actions[2].startArguments = "a"; }},
      {[](auto& story) { story.actions[2].startArgumentsSize = 1; }},
      {[](auto& story) { unterminate(story.storyComment); }},
      {[](auto& story) { unterminate(story.media.largeImageUrl); }},
      {[](auto& story) { unterminate(story.media.videoUrl); }},
      {[](auto& story) { unterminate(story.actions[0].uri); }},
      {[](auto& story) { unterminate(story.actions[0].imageUrl); }},
      {[](auto& story) { unterminate(story.actions[1].productCategoryLabel); }},
      {[](auto& story) { unterminate(story.actions[1].imageUrl); }},
      {[](auto& story) { unterminate(story.actions[2].buttonCaptions[0].text); }},
      {[&](auto& story) { story.condensedCaptions = &badText; }},
      {[&](auto& story) {
        story.captions = badLanguage;
        story.numCaptions = std::size(badLanguage);
      }},
      {[](auto& story) { story.numCaptions = UINT64_MAX / sizeof(kCaption) + 1; },
       kFailedToAllocate},
      {[](auto& story) {
         story.actions[2].startArguments = "a";
         story.actions[2].startArgumentsSize = UINT64_MAX;
       },
       kFailedToAllocate},
  };
  for (const Case& each : cases) {
    InGameStory story = asynchronous(storyWithEachAction());  // so only the entry can fail it
    each.spoil(story);
    EXPECT_EQ(post(story), each.result) << &each - cases;
  }
}

TEST_F(FeedPostingTest, AnIndependentParserRecoversRandomTexts) {
  RandomTexts texts;
  ActivityFeedPostPlayedWithRequest playedWith;
  texts.fill(playedWith.description);
  EXPECT_EQ(decodedByPython(STORY_DECODER, bodyOf(playedWith)), texts.takeLines());

  InGameStory story = storyWithEachAction();
  ActivityFeedCaption captions[5];
  texts.fillCaptions<ActivityFeedCaption>(captions);
  story.captions = &captions[0];
  story.numCaptions = 3;
  story.condensedCaptions = &captions[3];
  story.numCondensedCaptions = 2;
  texts.fill(story.storyComment);

  const auto fillButton = [&](ActivityFeedAction& action) {
    texts.fill(action.imageUrl);
    texts.fillCaptions<ActivityFeedButtonCaption>(action.buttonCaptions);
  };
  texts.fill(story.actions[0].uri);
  fillButton(story.actions[0]);
  texts.fill(story.actions[1].productCategoryLabel);
  fillButton(story.actions[1]);
  const std::string arguments = texts.next(2000);
  setArguments(story.actions[2], arguments);
  fillButton(story.actions[2]);

  texts.fill(story.media.largeImageUrl);
  texts.fill(story.media.videoUrl);
  const std::string onlineId = texts.next(16);  // as a target
  texts.expect(onlineId);                       // and as the source
  story.userId = kUser + 1;
  host::addSignedInUser(story.userId, {.accountId = 1002, .onlineId = onlineId});
  EXPECT_EQ(decodedByPython(STORY_DECODER, bodyOf(story)), texts.takeLines());
}

TEST_F(FeedPostingTest, TheGameMayFreeItsBuffersOnceTheEntryReturns) {
  std::vector captions = {kCaption};
  std::vector condensed = {kCondensedCaption};
  std::string arguments(40, 'a');
  InGameStory story = storyWithEachAction();
  story.captions = captions.data();
  story.condensedCaptions = condensed.data();
  setArguments(story.actions[2], arguments);
  const std::string expected = bodyOf(story);
  const Usage before = usage();

  host::CallHold hold("online_manager::getAccountId");
  const int32_t id = post(asynchronous(story));
  ASSERT_TRUE(hold.waitUntilReached());
  // Overwritten too, so that a late read shows without a sanitizer.
  captions[0] = condensed[0] = {};
  arguments.assign(arguments.size(), 'x');
  captions = condensed = std::vector<ActivityFeedCaption>(2);
  std::string().swap(arguments);
  hold.release();

  events_.waitForEnd(id);
  EXPECT_EQ(host::takeWebRequests().at(0).body, expected);
  EXPECT_EQ(usage(), before);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
