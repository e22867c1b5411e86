// A server for the friend and blocked-user lists, for tests and benchmarks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "qev/host/web_server.h"

namespace qev::toolkit::zul::test {

// An object that is still open after its "user" member.
inline std::string openUserJson(uint64_t accountId) {
  const std::string id = std::to_string(accountId);
  return R"({"user":{"accountId":")" + id + R"(","onlineId":"user)" + id + R"("})";
}

inline std::string blockedUserJson(uint64_t accountId) { return openUserJson(accountId) + "}"; }

// With one presence entry, on LUM4, unless the status is empty.
inline std::string briefFriendJson(uint64_t accountId, const std::string& gameStatus) {
  const std::string infos =
      gameStatus.empty() ? "" : R"({"platform":"LUM4","gameStatus":")" + gameStatus + R"("})";
  return openUserJson(accountId) + R"(,"presence":{"incontextInfoList":[)" + infos + "]}}";
}

// With everything that a real server would send.
inline std::string fullFriendJson(uint64_t accountId) {
  return openUserJson(accountId) + R"(,"region":"gb","isOfficiallyVerified":true,
    "avatarUrl":"https://pictures.example/avatars/large/0123456789.png",
    "personalDetail":{"firstName":"Ada","lastName":"Quill","profilePictureUrls":[
      {"profilePictureUrl":"https://pictures.example/profiles/xl/0123456789.png"}]},
    "presence":{"onlineStatus":"online","platform":"LUM4","incontextInfoList":[
      {"onlineStatus":"standby","platform":"LUMPAD","gameStatus":"In the lobby","gameData":"AQID",
       "gameTitleInfo":{"zulTitleId":"TITLE0001_00","titleName":"Harbour Racer"}}]}})";
}

template <class ToJson>
std::vector<std::string> elementsFor(size_t count, ToJson toJson) {
  std::vector<std::string> elements;
  for (uint64_t accountId = 1; accountId <= count; ++accountId) {
    elements.push_back(toJson(accountId));
  }
  return elements;
}

inline std::string pageJson(const std::string& arrayName, size_t total, size_t size,
                            std::span<const std::string> elements) {
  std::string json = R"({"totalResults":)" + std::to_string(total) + R"(,"size":)" +
                     std::to_string(size) + R"(,")" + arrayName + R"(":[)";
  for (const std::string& element : elements) {
    json.append(&element == elements.data() ? "" : ",").append(element);
  }
  return json + "]}";
}

// The page that the request's limit and offset ask for.
inline host::WebReply pageFor(const host::WebRequest& request, const std::string& arrayName,
                              std::span<const std::string> elements) {
  const size_t offset = std::min(std::stoul(request.query("offset").value()), elements.size());
  const size_t size =
      std::min(std::stoul(request.query("limit").value()), elements.size() - offset);
  return {.body = pageJson(arrayName, elements.size(), size, elements.subspan(offset, size))};
}

inline std::string listPath(uint64_t accountId, const std::string& arrayName) {
  return "/v1/users/" + std::to_string(accountId) + "/" + arrayName;
}

// `arrayName` is "friendList" or "blockingUsers".
inline void serveList(uint64_t accountId, const std::string& arrayName,
                      std::vector<std::string> elements) {
  host::addRoute(web_api::Method::kGet, listPath(accountId, arrayName),
                 [arrayName, elements = std::move(elements)](const host::WebRequest& request) {
                   return pageFor(request, arrayName, elements);
                 });
}

}  // namespace qev::toolkit::zul::test
