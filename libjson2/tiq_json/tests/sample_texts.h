// Generated texts of realistic size, for the tests and the benchmarks.
#pragma once

#include <cstdio>
#include <random>
#include <string>

namespace qev::Json::test {

// An array of `count` items from `makeItem(index)`.
template <typename MakeItem>
std::string arrayOf(int count, MakeItem makeItem) {
  std::string text = "[";
  for (int index = 0; index < count; ++index) {
    text += index == 0 ? "" : ",";
    text += makeItem(index);
  }
  return text + "]";
}

// A full page of a friend list, on which everybody is online and in a game.
inline std::string friendsReply() {
  const auto makeFriend = [](int index) {
    constexpr char kFriend[] =
        R"({"user":{"onlineId":"player_%1$04d","accountId":"718239004512377%1$04d"},)"
        R"("region":"gb","isOfficiallyVerified":false,)"
        R"("avatarUrl":"https://static.example.net/avatars/large/WWS_E/E%1$04d_l.png",)"
        R"("personalDetail":{"firstName":"Alexandra","lastName":"Fitzgerald",)"
        R"("profilePictureUrls":[{"size":"xl",)"
        R"("profilePictureUrl":"https://images.example.net/profiles/%1$04d/5f3c9a_xl.jpg"}]},)"
        R"("presence":{"onlineStatus":"online","platform":"LUM4","incontextInfoList":[{)"
        R"("platform":"LUM4","onlineStatus":"online","gameStatus":"Racing on lap 2 of 5",)"
        R"("gameData":"AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=",)"
        R"("gameTitleInfo":{"zulTitleId":"GAME0%1$04d_00","titleName":"Canyon Rally"}}]}})";
    char text[sizeof(kFriend)];
    std::snprintf(text, sizeof(text), kFriend, index);
    return std::string(text);
  };
  return R"({"start":0,"size":500,"totalResults":500,"friendList":)" + arrayOf(500, makeFriend) +
         "}";
}

inline std::string numberHeavyText() {
  std::mt19937_64 random(1);
  const auto makeNumber = [&](int index) {
    switch (index % 4) {
      case 0:
        return std::to_string(random() % 100000);
      case 1:
        return std::to_string(-static_cast<int64_t>(random() >> 2));
      case 2:
        return std::to_string(static_cast<double>(random() % 36000000) / 1e5);
      default:
        return std::to_string(static_cast<double>(random() % 10000000) / 1e6) + "e-" +
               std::to_string(index % 20);
    }
  };
  return arrayOf(20000, makeNumber);
}

inline std::string stringHeavyText() {
  const char* const words[] = {"match ",   "tournament ", "of ",       "the ",
                               "players ", "final ",      "Zürich ",   "ranking ",
                               "season ",  R"(\"GG\" )",  R"(\u00e9)", R"(\n)"};
  std::mt19937 random(1);
  const auto makeString = [&](int) {
    std::string text = "\"";
    for (size_t count = 1 + random() % 30; count > 0; --count) {
      text += words[random() % std::size(words)];
    }
    return text + "\"";
  };
  return arrayOf(4000, makeString);
}

}  // namespace qev::Json::test
