#pragma once

#include <string>
#include <utility>

#include "qev/toolkit/tournament.h"
#include "testing/texts.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

template <class R, class T>
using Entry = int32_t (*)(const R&, Response<T>*);

// A request that its entry accepts, about the event "e" of service label 7.
template <class R>
R validRequest() {
  R request;
  request.serviceLabel = 7;
  if constexpr (requires { request.eventId; }) {
    request.eventId = {"e"};
  }
  if constexpr (requires { request.teamId; }) {
    request.teamId = "red";
    request.teamPlatform = "LUM4";
  }
  if constexpr (requires { request.players; }) {
    request.players[0] = 11;
    request.players[1] = 22;
  }
  if constexpr (requires { request.teams; }) {
    request.teams[0] = {"a", "pa"};
    request.teams[1] = {"b", "pb"};
  }
  return request;
}

class TournamentTest : public ToolkitTest {
 protected:
  TournamentTest() {
    serve("");
    host::addRoute(web_api::Method::kPost, "/", host::WebReply{.status = 204});
  }

  static void serve(std::string reply) {
    host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = std::move(reply)});
  }

  template <class R, class T>
  static int32_t run(Entry<R, T> entry, const R& request = validRequest<R>()) {
    Response<T> response;
    return entry(request, &response);
  }

  // A copy of the payload, which outlives its response.
  template <class R, class T>
  static T read(Entry<R, T> entry, std::string reply) {
    serve(std::move(reply));
    Response<T> response;
    EXPECT_EQ(entry(validRequest<R>(), &response), kOk);
    return *response.get();
  }
};

}  // namespace qev::toolkit::zul::test
