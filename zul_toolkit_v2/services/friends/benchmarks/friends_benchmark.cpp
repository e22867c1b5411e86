// What reading a friend list costs beyond parsing its pages: the exchanges, filling the payload and
// refreshing the cache. Both sides run in the toolkit's default pools.
#include <cstdlib>

#include "comparison.h"
#include "core/json_allocator.h"
#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/friends.h"
#include "services/friends/tests/list_server.h"

namespace qev::toolkit::zul {
namespace {

constexpr int32_t kUser = 100;
constexpr size_t kNumFriends = 2000;
constexpr size_t kPageSize = 500;

// A running toolkit, and a server with the pages ready.
class Scene {
 public:
  Scene() {
    const std::vector<std::string> friends = test::elementsFor(kNumFriends, test::fullFriendJson);
    for (size_t first = 0; first < kNumFriends; first += kPageSize) {
      pages_.push_back(test::pageJson("friendList", kNumFriends, kPageSize,
                                      std::span(friends).subspan(first, kPageSize)));
    }
    host::addSignedInUser(kUser, {.accountId = 1001});
    host::addRoute(web_api::Method::kGet, "/", [this](const host::WebRequest& request) {
      return host::WebReply{.body = pages_.at(std::stoul(*request.query("offset")) / kPageSize)};
    });

    InitParams params;
    params.callbackInfo.callback = [](const CallbackEvent*) {};
    params.allocator = {std::malloc, std::free};
    params.requestDefaults = {.userId = kUser, .async = false};
    Core::initialize(params);
  }

  ~Scene() {
    Core::terminate();
    host::resetOnline();
  }

  const std::vector<std::string>& pages() const { return pages_; }

 private:
  std::vector<std::string> pages_;
};

void readFriends(benchmark::State& state) {
  const Scene scene;
  FriendsGetFriendsRequest request;
  request.mode = FriendsGetFriendsRequest::Mode::kAll;
  Response<FriendList> response;
  for (auto _ : state) {
    if (friendsGetFriends(request, &response) < 0 || response.get()->numFriends() != kNumFriends) {
      state.SkipWithError("the read failed");
    }
  }
}

void parsePages(benchmark::State& state) {
  const Scene scene;
  for (auto _ : state) {
    for (const std::string& page : scene.pages()) {
      Json::Value reply;
      if (JsonAllocator::parse(page, &reply) < 0) {
        state.SkipWithError("a page did not parse");
      }
    }
  }
}

const bool registered = bench::compare("toolkit/friends-vs-parse", 0.6, readFriends, parsePages);

}  // namespace
}  // namespace qev::toolkit::zul
