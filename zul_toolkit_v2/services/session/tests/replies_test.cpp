// What comes back: how replies become payloads, and how those are copied and reset.
#include <map>
#include <random>
#include <sstream>

#include "services/session/tests/session_test.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using Origin = SessionInfo::Origin;

// "account/name/platform/index/priority"
std::string describe(uint64_t accountId, std::string_view name, int platform, int index,
                     int priority) {
  std::ostringstream text;
  text << accountId << '/' << name << '/' << platform << '/' << index << '/' << priority;
  return text.str();
}

std::vector<std::string> membersOf(const SessionInfo& session) {
  std::vector<std::string> members;
  for (const SessionMember& m : session.members) {
    members.push_back(describe(m.user.accountId, m.user.onlineId, static_cast<int>(m.platform),
                               m.index, m.priority));
  }
  return members;
}

constexpr const char* kInfoReply = R"({
    "sessionId":"other","memberCount":9,"sessionPrivacy":"private","sessionType":"owner-migration",
    "sessionMaxUser":8,"sessionName":"Arena","sessionStatus":"Open","sessionLockFlag":true,
    "sessionCreateTimestamp":1700000000000,"sessionCreator":{"accountId":"0x10","onlineId":"carol"},
    "availablePlatforms":["LUM3","LUMPAD"],
    "members":[{"accountId":"1","onlineId":"a","platform":"LUM4","index":5,"priority":6},
               {"accountId":"010","onlineId":"b","platform":"LUMPAD"},
               {"accountId":"3","onlineId":"seventeen-letters","platform":"LUM3"}]})";

constexpr const char* kFriendsReply = R"({"size":3,"sessions":[
    {"sessionId":"S","sessionName":"First","sessionCreateTimestamp":5,"memberCount":4,
     "sessionLockFlag":true,"availablePlatforms":["LUM4","LUMPAD"],"sessionPrivacy":"public",
     "friends":[{"accountId":"1","onlineId":"a","platform":"LUM4"}]},
    {"sessionId":"T","friends":[{"accountId":"2","onlineId":"b"},{"accountId":"3"}]}]})";

class SessionRepliesTest : public SessionTest {
 protected:
  int32_t getInfo(const std::string& reply) {
    replyWith(reply);
    return sessionGetInfo(aboutSession<SessionGetInfoRequest>(), &info_);
  }

  int32_t search(SearchType type, const std::string& reply) {
    replyWith(reply);
    return sessionSearch(searchOf(type), &found_);
  }

  const OwnedArray<SessionInfo>& found() const { return found_.get()->sessions; }

  Response<SessionInfo> info_;
  Response<Sessions> found_;
  Response<ReceivedInvitations> inbox_;
};

TEST_F(SessionRepliesTest, TheIdOfACreatedSession) {
  const std::pair<std::string, std::string> cases[] = {
      {R"({"sessionId":"x"})", "x"},
      {"{}", ""},
      {R"({"sessionId":")" + std::string(50, 'L') + "\"}", std::string(45, 'L')},
      {"", ""}};
  Response<SessionCreateResult> created;
  for (const auto& [reply, sessionId] : cases) {
    replyWith(reply);
    EXPECT_EQ(sessionCreate(creation(), &created), kOk);
    EXPECT_EQ(created.get()->sessionId, sessionId);
  }
  replyWith("not JSON");
  EXPECT_EQ(sessionCreate(creation(), &created) & ~0xff, static_cast<int32_t>(0x80848100));
}

TEST_F(SessionRepliesTest, DataIsKeptAsItCameAndCopiedDeeply) {
  Response<SessionData> data;
  replyWith(std::string(kBinary));
  ASSERT_EQ(sessionGetData(aboutSession<SessionGetDataRequest>(), &data), kOk);
  const SessionData copy = *data.get();

  replyWith("");
  ASSERT_EQ(sessionGetData(aboutSession<SessionGetDataRequest>(), &data), kOk);
  EXPECT_EQ(data.get()->data.data(), nullptr);
  EXPECT_EQ(contentsOf(copy), kBinary);
}

TEST_F(SessionRepliesTest, SessionInformation) {
  ASSERT_EQ(getInfo(kInfoReply), kOk);
  const SessionInfo& info = *info_.get();
  EXPECT_STREQ(info.sessionId, "session-1");
  EXPECT_STREQ(info.sessionName, "Arena");
  EXPECT_EQ(info.origin, Origin{1});
  EXPECT_EQ(info.sessionCreateTimestamp, 1700000000000U);
  EXPECT_FALSE(info.availablePlatforms.lum4);
  EXPECT_TRUE(info.availablePlatforms.lumpad);
  EXPECT_TRUE(info.sessionLockFlag);
  EXPECT_EQ(info.memberCount, 3U);
  EXPECT_THAT(membersOf(info),
              ElementsAre("1/a/2/-1/-1", "8/b/1/-1/-1", "3/seventeen-letter/0/-1/-1"));
  EXPECT_TRUE(info.hasDetails);
  EXPECT_EQ(info.details.sessionPrivacy, SessionPrivacy{2});
  EXPECT_EQ(info.details.sessionType, SessionType{1});
  EXPECT_EQ(info.details.sessionMaxUser, 8);
  EXPECT_STREQ(info.details.sessionStatus, "Open");
  EXPECT_EQ(info.details.sessionCreator.accountId, 16U);
  EXPECT_STREQ(info.details.sessionCreator.onlineId, "carol");

  ASSERT_EQ(getInfo(R"({"sessionPrivacy":"public","sessionType":"owner-bind"})"), kOk);
  EXPECT_EQ(info.details.sessionPrivacy, SessionPrivacy{1});
  EXPECT_EQ(info.details.sessionType, SessionType{0});
  EXPECT_FALSE(info.availablePlatforms.lum4 || info.availablePlatforms.lumpad);
  EXPECT_EQ(info.numMembers(), 0U);
}

TEST_F(SessionRepliesTest, AResetOrAFailedCopyKeepsOnlyThePlatforms) {
  EXPECT_EQ(SessionDetails().sessionPrivacy, SessionPrivacy{1});
  EXPECT_EQ(SessionDetails().sessionType, SessionType{1});
  ASSERT_EQ(getInfo(kInfoReply), kOk);
  SessionInfo reset = *info_.get();
  reset.reset();
  const host::CallFault fault(kGameAllocate, kInjectedError);
  SessionInfo failedCopy = *info_.get();

  for (const SessionInfo* info : {&reset, &failedCopy}) {
    EXPECT_TRUE(info->availablePlatforms.lumpad && !info->availablePlatforms.lum4);
    EXPECT_STREQ(info->sessionId, "");
    EXPECT_EQ(info->origin, Origin::kNone);
    EXPECT_EQ(info->memberCount + info->numMembers(), 0U);
    EXPECT_FALSE(info->hasDetails);
    EXPECT_EQ(info->details.sessionPrivacy, SessionPrivacy{0});
    EXPECT_EQ(info->details.sessionType, SessionType{0});
  }
}

TEST_F(SessionRepliesTest, TheFriendsSearchTakesItsCountFromSize) {
  ASSERT_EQ(search(SearchType::kFriends, kFriendsReply), kOk);
  const Sessions copy = *found_.get();
  found_.reset();

  ASSERT_EQ(copy.numSessions(), 3U);
  const SessionInfo& first = copy.sessions[0];
  EXPECT_STREQ(first.sessionId, "S");
  EXPECT_STREQ(first.sessionName, "First");
  EXPECT_EQ(first.sessionCreateTimestamp, 5U);
  EXPECT_EQ(first.memberCount, 4U);
  EXPECT_TRUE(first.sessionLockFlag && first.availablePlatforms.lumpad);
  EXPECT_FALSE(first.hasDetails);
  EXPECT_EQ(first.details.sessionPrivacy, SessionPrivacy{0});
  EXPECT_THAT(membersOf(first), ElementsAre("1/a/2/-1/-1"));
  EXPECT_THAT(membersOf(copy.sessions[1]), ElementsAre("2/b/0/-1/-1", "3//0/-1/-1"));
  EXPECT_STREQ(copy.sessions[2].sessionId, "");
  EXPECT_EQ(copy.sessions[2].origin, Origin{2});

  EXPECT_EQ(search(SearchType::kFriends, R"({"size":0,"sessions":[{}]})"), kOk);
  EXPECT_TRUE(found().empty());
  EXPECT_EQ(search(SearchType::kFriends, R"({"size":-1})"), kFailedToAllocate);
}

TEST_F(SessionRepliesTest, WhatIsKeptWhenMembersCannotBeAllocated) {
  // Every exchange takes a block for a server error first.
  const auto failBlock = [](int nth) {
    return host::CallFault(kGameAllocate, kInjectedError, 1 + nth);
  };
  {
    const host::CallFault members = failBlock(1);
    EXPECT_EQ(getInfo(kInfoReply), kFailedToAllocate);
    EXPECT_EQ(info_.get()->memberCount, 3U);
    EXPECT_EQ(info_.get()->numMembers(), 0U);
  }
  {
    const host::CallFault secondMembers = failBlock(3);
    EXPECT_EQ(search(SearchType::kFriends, kFriendsReply), kFailedToAllocate);
    ASSERT_EQ(found().size(), 3U);
    EXPECT_EQ(found()[0].numMembers(), 1U);
    EXPECT_EQ(found()[1].numMembers(), 0U);
    EXPECT_EQ(found()[2].origin, Origin::kNone);
  }
  const host::CallFault secondMembers = failBlock(3);
  EXPECT_EQ(search(SearchType::kUsers,
                   R"({"users":[{"sessions":[{"sessionId":"S"},{"sessionId":"T"}]}]})"),
            kFailedToAllocate);
  EXPECT_TRUE(found().empty());
}

// --- The users' search ---

TEST_F(SessionRepliesTest, TheUsersSearchMergesSharedSessions) {
  ASSERT_EQ(search(SearchType::kUsers, R"({"users":[
      {"accountId":"1","onlineId":"a","sessions":[
        {"sessionName":"no id"},
        {"sessionId":"S","sessionName":"First","memberCount":5,"platform":"LUMPAD","index":1,"priority":2},
        {"sessionId":"T"},
        {"sessionId":"S","sessionName":"Later","platform":"LUM4","index":3,"priority":4}]},
      {"accountId":"2","onlineId":"b","sessions":[
        {"sessionId":"S","platform":"LUM4","index":5,"priority":6}]},
      {"accountId":"2","onlineId":"b","sessions":[
        {"sessionId":"S","platform":"LUMPAD","index":7,"priority":8},{"sessionId":"\u0000"}]}]})"),
            kOk);
  ASSERT_EQ(found().size(), 2U);
  EXPECT_STREQ(found()[0].sessionName, "First");
  EXPECT_EQ(found()[0].origin, Origin{3});
  EXPECT_EQ(found()[0].memberCount, 5U);
  EXPECT_THAT(membersOf(found()[0]), ElementsAre("1/a/2/3/4", "2/b/2/5/6"));
  EXPECT_STREQ(found()[1].sessionId, "T");
  EXPECT_THAT(membersOf(found()[1]), ElementsAre("1/a/0/0/0"));

  EXPECT_EQ(search(SearchType::kUsers, R"({"users":[]})"), kOk);
  EXPECT_TRUE(found().empty());
}

// Makes up a reply, and keeps in maps what has to come of it.
class RandomUsersReply {
 public:
  explicit RandomUsersReply(uint32_t seed) : random_(seed) {
    text_ << R"({"users":[)";
    for (int usersLeft = pick(9); usersLeft > 0; --usersLeft) {
      const int account = pick(5);
      text_ << R"({"accountId":")" << account << R"(","onlineId":"u)" << account
            << R"(","sessions":[)";
      for (int entriesLeft = pick(6); entriesLeft > 0; --entriesLeft) {
        addEntry(account);
        text_ << (entriesLeft > 1 ? "," : "");
      }
      text_ << (usersLeft > 1 ? "]}," : "]}");
    }
    text_ << "]}";
  }

  std::string text() const { return text_.str(); }
  const std::vector<std::string>& sessionIds() const { return sessionOrder_; }

  std::vector<std::string> members(const std::string& sessionId) const {
    std::vector<std::string> described;
    for (const int account : memberOrder_.at(sessionId)) {
      described.push_back(members_.at({sessionId, account}));
    }
    return described;
  }

 private:
  int pick(int count) { return static_cast<int>(random_() % count); }

  void addEntry(int account) {
    const std::string longId(45, 'L');
    const std::string ids[] = {"", "A", "B", "C", "D", longId, longId + "1", longId + "2"};
    const char* const platformNames[] = {"LUM3", "LUMPAD", "LUM4"};
    const std::string& id = ids[pick(std::size(ids))];
    const int platform = pick(std::size(platformNames));
    const int index = pick(64);
    const int priority = pick(100);
    text_ << R"({"sessionId":")" << id << R"(","platform":")" << platformNames[platform]
          << R"(","index":)" << index << R"(,"priority":)" << priority << "}";
    if (id.empty()) {
      return;
    }

    const std::string key = id.substr(0, 45);
    if (!memberOrder_.contains(key)) {
      sessionOrder_.push_back(key);
    }
    const bool isNew = !members_.contains({key, account});
    if (isNew) {
      memberOrder_[key].push_back(account);
    }
    if (isNew || platform == 2) {
      members_[{key, account}] =
          describe(account, "u" + std::to_string(account), platform, index, priority);
    }
  }

  std::mt19937 random_;
  std::ostringstream text_;
  std::vector<std::string> sessionOrder_;
  std::map<std::string, std::vector<int>> memberOrder_;
  std::map<std::pair<std::string, int>, std::string> members_;
};

TEST_F(SessionRepliesTest, TheUsersSearchAgreesWithAModel) {
  for (uint32_t seed = 0; seed < 100; ++seed) {
    const RandomUsersReply reply(seed);
    SCOPED_TRACE(reply.text());
    ASSERT_EQ(search(SearchType::kUsers, reply.text()), kOk);
    ASSERT_EQ(found().size(), reply.sessionIds().size());
    for (size_t place = 0; place < found().size(); ++place) {
      ASSERT_EQ(found()[place].sessionId, reply.sessionIds()[place]);
      ASSERT_EQ(membersOf(found()[place]), reply.members(reply.sessionIds()[place]));
    }
  }
}

// --- Invitations ---

TEST_F(SessionRepliesTest, AListOfInvitations) {
  const std::string tooLong(70, 'L');
  replyWith(R"({"size":3,"invitations":[
      {"invitationId":"I","sessionId":"S","receivedDate":"then","updateDate":"now","usedFlag":true,
       "fromUser":{"accountId":"7","onlineId":"carol"}},
      {"expired":true,"invitationId":")" +
            tooLong + R"(","sessionId":")" + tooLong + "\"}]}");
  ASSERT_EQ(sessionGetReceivedInvitations(allInvitations(), &inbox_), kOk);
  const OwnedArray<ReceivedInvitation>& list = inbox_.get()->invitations;
  ASSERT_EQ(list.size(), 3U);
  EXPECT_STREQ(list[0].invitationId, "I");
  EXPECT_STREQ(list[0].sessionId, "S");
  EXPECT_STREQ(list[0].receivedDate, "then");
  EXPECT_STREQ(list[0].updateDate, "now");
  EXPECT_EQ(list[0].fromUser.accountId, 7U);
  EXPECT_STREQ(list[0].fromUser.onlineId, "carol");
  EXPECT_TRUE(list[0].usedFlag && !list[0].expired);
  EXPECT_EQ(list[1].invitationId, tooLong.substr(0, 60));
  EXPECT_EQ(list[1].sessionId, tooLong.substr(0, 45));
  EXPECT_TRUE(list[1].expired && !list[1].usedFlag);
  EXPECT_STREQ(list[2].invitationId, "");

  replyWith(R"({"size":-1})");
  EXPECT_EQ(sessionGetReceivedInvitations(allInvitations(), &inbox_), kFailedToAllocate);
  EXPECT_TRUE(list.empty());
}

TEST_F(SessionRepliesTest, OneInvitation) {
  replyWith(R"({"invitationId":"other","sessionId":"other","session":{"sessionId":"S"},
                "receivedDate":"then","updateDate":"now","expired":true})");
  ASSERT_EQ(sessionGetReceivedInvitations(aboutInvitation<SessionGetReceivedInvitationsRequest>(),
                                          &inbox_),
            kOk);
  ASSERT_EQ(inbox_.get()->numInvitations(), 1U);
  const ReceivedInvitation& invitation = inbox_.get()->invitations[0];
  EXPECT_STREQ(invitation.invitationId, "invitation-1");
  EXPECT_STREQ(invitation.sessionId, "S");
  EXPECT_STREQ(invitation.receivedDate, "then");
  EXPECT_STREQ(invitation.updateDate, "");
  EXPECT_TRUE(invitation.expired);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
