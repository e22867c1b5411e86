/*
 * Gives the friends tests short calls for reading the two lists and for setting up the test server
 * behind them. A test first serves elements or a fixed reply, then reads into the responses kept
 * here, and finally checks the entries and the number of web calls. Each read reuses the same
 * response, so entries seen through the accessors last only until the next read or reset.
 */
#pragma once

#include <string>
#include <vector>

#include "qev/toolkit/friends.h"
#include "services/friends/tests/list_server.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

using FriendsMode = FriendsGetFriendsRequest::Mode;
using BlockedMode = FriendsGetBlockedUsersRequest::Mode;

// The value exceeds the positive range of int32_t and wraps to a negative number, as failures are
// below zero.
inline constexpr int32_t kNoFreeSlot = 0x8055b407;

// By default the whole list of kUser is read, as a limit of 0 asks for all pages.
struct Read {
  uint32_t limit = 0;
  uint32_t offset = 0;
  int32_t userId = kUser;
};

class FriendsFixture : public ToolkitTest {
 protected:
  template <class R>
  static R listRequest(typename R::Mode mode, const Read& read) {
    R request;
    request.mode = mode;
    request.limit = read.limit;
    request.offset = read.offset;
    request.userId = read.userId;
    return request;
  }

  int32_t readFriends(FriendsMode mode, const Read& read = {}) {
    return friendsGetFriends(listRequest<FriendsGetFriendsRequest>(mode, read), &friends_);
  }

  int32_t readBlocked(BlockedMode mode, const Read& read = {}) {
    return friendsGetBlockedUsers(listRequest<FriendsGetBlockedUsersRequest>(mode, read),
                                  &blocked_);
  }

  static void serveFriends(std::vector<std::string> elements) {
    serveList(kAccount.accountId, "friendList", std::move(elements));
  }

  static void serveBlocked(size_t count) {
    serveList(kAccount.accountId, "blockingUsers", elementsFor(count, blockedUserJson));
  }

  // The same body answers every page, so a list with more than 500 results gets it repeatedly.
  static void replyWith(std::string body) {
    host::addRoute(web_api::Method::kGet, "/", host::WebReply{.body = std::move(body)});
  }

  // Since the last time that this was asked.
  static size_t numWebCalls() { return host::takeWebRequests().size(); }

  const OwnedArray<Friend>& friends() { return friends_.get()->friends; }
  const OwnedArray<UserIdentity>& blocked() { return blocked_.get()->users; }

  Response<FriendList> friends_;
  Response<BlockedUsers> blocked_;
};

}  // namespace qev::toolkit::zul::test
