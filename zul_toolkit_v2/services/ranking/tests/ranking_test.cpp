/*
 * Runs the ranking entry points against a simulated host and checks results, payloads and the
 * library calls behind them. The fixture puts the same three boards under service labels 0 and 1,
 * and its builders give valid requests that a test then alters field by field. Tests that move
 * game data post a score first, because the data is attached to one. The handle in each transfer's
 * response has to go into the request for the next chunk, and a handle of 0 means that the
 * transfer is over.
 */
#include "qev/toolkit/ranking.h"

#include <array>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "testing/requests.h"
#include "testing/texts.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using SetScore = RankingSetScoreRequest;
using Range = RankingGetRangeOfRanksRequest;
using Friends = RankingGetFriendsRanksRequest;
using Users = RankingGetUsersRanksRequest;
using Upload = RankingSetGameDataRequest;
using Download = RankingGetGameDataRequest;

// Expected when the cache already holds a score that is as good or better, in which case nothing
// is sent to the library.
constexpr int32_t kNotBestScore = 0x80550815;
constexpr uint32_t kHighBoard = 0;
constexpr uint32_t kLowBoard = 7;
// Also the highest board ID there is: the queries are expected to refuse 1025.
constexpr uint32_t kLatestBoard = 1024;
constexpr int64_t kScore = 50;  // that game data is attached to

class RankingTest : public ToolkitTest {
 protected:
  RankingTest() {
    addOtherUsers();
    addBoards();
  }

  // Both labels get the same boards, so a request can change its label and still find its board.
  // Calling this again replaces the boards with empty ones.
  static void addBoards() {
    for (const uint32_t label : {0, 1}) {
      host::addScoreBoard({label, kHighBoard});
      host::addScoreBoard({label, kLowBoard, score::Order::kLowestFirst});
      host::addScoreBoard({label, kLatestBoard, {}, score::UpdateMode::kLatestScore});
    }
  }

  static SetScore scoreOf(int32_t userId, int64_t score, uint32_t characterId = 0) {
    return with(SetScore(), &SetScore::userId, userId, &SetScore::score, score,
                &SetScore::characterId, characterId, &SetScore::boardId, kHighBoard);
  }

  // A failed ASSERT_EQ leaves only this helper; the calling test goes on.
  static void post(int32_t userId, int64_t score, uint32_t characterId = 0) {
    ASSERT_EQ(resultOf(rankingSetScore, scoreOf(userId, score, characterId)), kOk);
  }

  static Range range(uint32_t startRank = 1, uint64_t count = 5) {
    return with(Range(), &Range::boardId, kHighBoard, &Range::startRank, startRank, &Range::range,
                count);
  }

  static Friends friends() { return with(Friends(), &Friends::boardId, kHighBoard); }

  // The request points into entries_, so it has to be built again after anything that may move the
  // vector's elements.
  Users users() const {
    return with(Users(), &Users::boardId, kHighBoard, &Users::users, entries_.data(),
                &Users::numUsers, entries_.size());
  }

  // Only the chunk's address goes into the request, so the characters must stay alive until the
  // entry has been called.
  static Upload upload(std::string_view chunk, uint64_t totalSize) {
    return with(Upload(), &Upload::boardId, kHighBoard, &Upload::score, kScore, &Upload::data,
                chunk.data(), &Upload::chunkSize, chunk.size(), &Upload::totalSize, totalSize);
  }

  // The account is fixed: to read another user's data, a test sets accountId as well as userId. A
  // bufferSize above the 64 bytes of buffer_ would let the library write past its end.
  Download download(uint64_t bufferSize) {
    return with(Download(), &Download::boardId, kHighBoard, &Download::accountId, 1001,
                &Download::buffer, buffer_, &Download::bufferSize, bufferSize);
  }

  // Leaves a transfer open, and gives the request that would end it.
  Upload beginUpload() {
    // Only 2 of the 4 announced bytes are sent, so the response carries a handle for the other 2.
    EXPECT_EQ(rankingSetGameData(upload("ab", 4), &uploaded_), kOk);
    return with(upload("cd", 4), &Upload::transferHandle, uploaded_.get()->transferHandle);
  }

  // The first entry is Bob's, with character 3. The second account has no score in these tests,
  // which makes it the unranked one. The reserved values are nonzero so that a query that changed
  // them would be noticed.
  std::vector<RankingUserEntry> entries_ = {{1002, 3, 0xdead}, {1005, 0, 0}, {1001, 0, 0xbeef}};
  // Zero-filled, so that a short text read into it is still terminated when it is compared as a
  // string.
  char buffer_[64] = {};
  Response<RankingSetScoreResult> recorded_;
  Response<RankingRangeOfRanks> range_;
  Response<RankingSetGameDataResult> uploaded_;
  Response<RankingGetGameDataResult> downloaded_;
};

TEST_F(RankingTest, EntriesRefuseWhatIsOutOfRange) {
  // The log opens before the requests run and covers the whole score library, so an empty log
  // shows that the arguments were refused before any library call.
  const auto expectRefused = [](auto entry, const auto&... requests) {
    const host::CallLog log("score::*");
    EXPECT_THAT(std::vector{resultOf(entry, requests)...}, ::testing::Each(kIncorrectArguments));
    EXPECT_THAT(log.calls(), ElementsAre());
  };
  // With 102 entries, users() asks for one more than is allowed and `most` for exactly the limit
  // of 101. The resize comes first because it may move the entries that both requests point to.
  entries_.resize(102);
  const Users most = with(users(), &Users::numUsers, 101);
  const Upload up = upload("a", 1);
  const Download down = download(1);

  expectRefused(rankingSetScore, SetScore());
  expectRefused(rankingGetFriendsRanks, Friends());
  // Ranks count from 1, and a range holds 1 to 100 of them. Each request breaks a single limit.
  expectRefused(rankingGetRangeOfRanks, range(0, 1), range(1, 0), range(1, 101),
                with(range(), &Range::boardId, 1025));
  expectRefused(rankingGetUsersRanks, users(), with(most, &Users::numUsers, 0),
                with(most, &Users::users, nullptr), with(most, &Users::boardId, 1025));
  // The transfer handle 0x80000000 does not fit the int32_t that holds a library handle. In the
  // second request the chunk of 1 byte is larger than the total of 0.
  expectRefused(rankingSetGameData, upload("", 1), upload("a", 0), with(up, &Upload::data, nullptr),
                with(up, &Upload::transferHandle, 0x80000000), with(up, &Upload::boardId, 1025),
                with(up, &Upload::characterId, 10));
  expectRefused(rankingGetGameData, download(0), with(down, &Download::buffer, nullptr),
                with(down, &Download::transferHandle, 0x80000000),
                with(down, &Download::boardId, 1025), with(down, &Download::characterId, 10));

  // From here on the limits themselves are tried, and must be accepted. A score can be posted for
  // character 10, while game data stops at character 9. The first post also provides the score to
  // which the upload for character 9 is attached.
  post(kUser, kScore, 9);
  post(kUser, kScore, 10);
  EXPECT_EQ(resultOf(rankingGetRangeOfRanks, range(1, 100)), kOk);
  EXPECT_EQ(resultOf(rankingGetUsersRanks, most), kOk);
  EXPECT_EQ(resultOf(rankingSetGameData, with(up, &Upload::characterId, 9)), kOk);
  EXPECT_EQ(resultOf(rankingGetGameData, with(down, &Download::characterId, 9)), kOk);
}

// A simple model predicts, for each random post, whether the score is sent and exactly which
// library calls are made.
TEST_F(RankingTest, RandomScoresFollowAModelOfTheCache) {
  std::map<std::tuple<uint32_t, uint32_t, int32_t, uint32_t>, int64_t> bestScores;
  // Board information is read once for a label and board, whichever user posts first, so the user
  // is not part of this key.
  std::set<std::pair<uint32_t, uint32_t>> knownBoards;
  // The seed is fixed and the values are reduced with %, not with a library distribution, so every
  // run has the same sequence.
  std::mt19937 random(15);
  for (int round = 0; round < 400; ++round) {
    const uint32_t label = random() % 2;
    const uint32_t board = std::array{kHighBoard, kLowBoard, kLatestBoard}[random() % 3];
    const int32_t user = kUser + static_cast<int32_t>(random() % 3);
    const uint32_t character = random() % 2;
    // Scores from -5 to 5 are few enough that equal and worse ones come up often, and they include
    // zero and negative values.
    const int64_t score = static_cast<int64_t>(random() % 11) - 5;

    // try_emplace leaves an existing entry alone, so `best` still holds the old score for the
    // comparison. If the best is 3, the high board sends 4 but not 3, and the low board sends 2
    // but not 3. A first score is always sent.
    const auto [best, isFirst] = bestScores.try_emplace({label, board, user, character}, score);
    const bool isSent = isFirst || board == kLatestBoard ||
                        (board == kHighBoard ? score > best->second : score < best->second);
    std::vector<std::string> calls;
    // The board is looked up through a library request of its own, which is closed before the one
    // for the score is opened.
    if (knownBoards.insert({label, board}).second) {
      calls = {"score::createRequest", "score::getBoardInfo", "score::deleteRequest"};
    }
    if (isSent) {
      best->second = score;
      calls.emplace_back("score::createRequest");
      // Inserts one copy of the name or none: the character is set only when it is not 0.
      calls.insert(calls.end(), character != 0 ? 1 : 0, "score::setCharacter");
      calls.insert(calls.end(), {"score::recordScore", "score::deleteRequest"});
    }

    // Context calls are left out because they depend on which label the user had last, not on the
    // cache that is modelled here.
    const host::CallLog log(host::CallFilter("score::*")
                                .except("score::createTitleContext")
                                .except("score::deleteTitleContext"));
    const SetScore request = with(scoreOf(user, score, character), &SetScore::boardId, board,
                                  &SetScore::serviceLabel, label);
    ASSERT_EQ(resultOf(rankingSetScore, request), isSent ? kOk : kNotBestScore) << round;
    ASSERT_EQ(log.calls(), calls) << round;
  }
}

TEST_F(RankingTest, OnlyRecordedScoresAreRememberedAndTheyOutlastTheirUser) {
  // Whichever call fails, the 90 must not be remembered; otherwise the post of 10 below would be
  // refused as the lower score.
  for (const char* call : {"score::getBoardInfo", "score::recordScore"}) {
    const host::CallFault fault(call, kInjectedError);
    EXPECT_EQ(resultOf(rankingSetScore, scoreOf(kUser, 90)), kInjectedError) << call;
  }
  post(kUser, 10);
  host::logOut(kUser);
  // Waits until the logout has been reported, so that the user is not added again before the
  // service has dealt with the removal.
  events_.waitFor(RequestType::kNotificationUserStateChange);
  host::addSignedInUser(kUser, kAccount);

  addBoards();  // empty again, so only the cache can object
  EXPECT_EQ(resultOf(rankingSetScore, scoreOf(kUser, 10)), kNotBestScore);
  // Termination empties the cache, so the same score is accepted once more.
  terminateService(ServiceType::kRanking);
  post(kUser, 10);
}

TEST_F(RankingTest, APostedScoreComesBackWithItsRank) {
  post(kBob, 300);
  post(kCarol, 100);
  SetScore request = scoreOf(kUser, 200);
  setField(request.comment.text, "so close");
  request.gameInfo = {.dataSize = 2, .data = {7, 9}};
  events_.waitForEnd(rankingSetScore(asynchronous(request), &recorded_));
  // The 200 lies between Bob's 300 and Carol's 100, which gives rank 2.
  EXPECT_EQ(recorded_.get()->recordResult, 2U);

  ASSERT_EQ(rankingGetRangeOfRanks(range(2, 5), &range_), kOk);
  const RankingRangeOfRanks& ranks = *range_.get();
  // The list keeps the five entries asked for. Three scores are on the board and the range starts
  // at rank 2, so only ranks 2 and 3 are filled in, and the entry after them stays zero.
  ASSERT_EQ(ranks.arraySize(), 5U);
  EXPECT_EQ(std::tuple(ranks.queryResult, ranks.queryTotal, ranks.queryStamp, ranks.startRank,
                       ranks.boardId),
            std::tuple(2, 3U, 3U, 2U, kHighBoard));
  EXPECT_STREQ(ranks.rankData[0].onlineId.text, "alice");
  EXPECT_EQ(ranks.rankData[0].score, 200);
  EXPECT_STREQ(ranks.comments[0].text, "so close");
  EXPECT_EQ(ranks.gameInfos[0].data[1], 9);
  EXPECT_EQ(ranks.rankData[1].rank, 3U);
  EXPECT_EQ(ranks.rankData[2].accountId, 0U);
}

TEST_F(RankingTest, FriendsRanksAlwaysHaveAHundredEntries) {
  // Each user's ID serves as the score, so all four scores differ.
  for (const int32_t user : {kUser, kBob, kCarol, kDave}) {
    post(user, user, 2);
  }
  // The two friendships name account 1001 once first and once second, and both have to count.
  host::addFriendship(1001, 1002);
  host::addFriendship(1004, 1001);
  Response<RankingFriendsRanks> response;
  // Bound once and read after both queries, as the response keeps the same payload object.
  const RankingFriendsRanks& ranks = *response.get();
  const Friends request = with(friends(), &Friends::characterId, 2);

  ASSERT_EQ(rankingGetFriendsRanks(request, &response), kOk);
  // Three entries are filled, for the user and two friends. The total of 4 also counts the
  // remaining poster, who is not a friend.
  EXPECT_EQ(std::tuple(ranks.arraySize(), ranks.queryResult, ranks.queryTotal, ranks.characterId),
            std::tuple(100U, 3, 4U, 2U));

  // With these options one entry is filled, Bob's, and optionResult gives the 2 friends there are.
  const Friends paged = with(request, &Friends::queryFlag, 0, &Friends::optionValue, 1);
  ASSERT_EQ(rankingGetFriendsRanks(paged, &response), kOk);
  EXPECT_EQ(std::tuple(ranks.queryResult, ranks.optionResult), std::tuple(1, 2U));
  EXPECT_STREQ(ranks.rankData[0].onlineId.text, "bob");
}

TEST_F(RankingTest, UsersRanksUseCharactersOnlyWhenAsked) {
  post(kUser, 10);
  post(kBob, 20);
  post(kBob, 30, 3);
  Response<RankingUsersRanks> response;
  // With IDs only, Bob's entry gives the 20 posted without a character; otherwise its character 3
  // selects the 30.
  for (const auto& [idsOnly, bobsScore] : {std::pair(true, 20), std::pair(false, 30)}) {
    ASSERT_EQ(rankingGetUsersRanks(with(users(), &Users::idsOnly, idsOnly), &response), kOk);
    const RankingUsersRanks& ranks = *response.get();
    // The account without a score keeps its place in the list, so there are three entries but only
    // two results.
    EXPECT_EQ(std::tuple(ranks.arraySize(), ranks.queryResult), std::tuple(3U, 2));
    EXPECT_EQ(ranks.rankData[0].rank.score, bobsScore);
    EXPECT_EQ(ranks.rankData[1].isRanked, 0U);
    // Bob's two scores take a rank each, which puts the 10 in third place.
    EXPECT_EQ(ranks.rankData[2].rank.rank, 3U);
  }
  // The query must leave the caller's entries as they were.
  EXPECT_EQ(entries_[0].reserved, 0xdeadU);
}

TEST_F(RankingTest, EachQueryCallsTheFormThatItSelects) {
  // No score is posted in this test, so no board lookup gets into the log.
  const host::CallLog log("score::get*");
  for (const bool alternate : {false, true}) {
    // idsOnly keeps its default here, which selects the accounts form; the last query of the loop
    // turns it off to reach the characters form.
    const Users byIds = with(users(), &Users::alternateQuery, alternate);
    rankingGetRangeOfRanks(with(range(), &Range::alternateQuery, alternate), &range_);
    EXPECT_EQ(range_.get()->alternateQuery, alternate);
    resultOf(rankingGetFriendsRanks, with(friends(), &Friends::alternateQuery, alternate));
    resultOf(rankingGetUsersRanks, byIds);
    resultOf(rankingGetUsersRanks, with(byIds, &Users::idsOnly, false));
  }
  EXPECT_THAT(log.calls(), ElementsAre("score::getRange", "score::getFriends", "score::getAccounts",
                                       "score::getCharacters", "score::getRangeAlternate",
                                       "score::getFriendsAlternate", "score::getAccountsAlternate",
                                       "score::getCharactersAlternate"));
}

TEST_F(RankingTest, ListsSurviveAFailedQueryButNotAFailedAllocation) {
  // Board 5 was never added. The list is allocated all the same, and the error appears both as the
  // result and as queryResult.
  EXPECT_EQ(rankingGetRangeOfRanks(with(range(), &Range::boardId, 5), &range_),
            score::kErrorBoardNotFound);
  const RankingRangeOfRanks& ranks = *range_.get();
  EXPECT_EQ(std::tuple(ranks.arraySize(), ranks.queryResult, ranks.boardId),
            std::tuple(5U, score::kErrorBoardNotFound, 5U));

  // A reset payload has no lists, and its board ID of 1025 lies outside the valid range, so it
  // cannot be taken for a real board.
  const auto isReset = [](const RankingRangeOfRanks& payload) {
    return payload.rankData.empty() && payload.comments.empty() && payload.gameInfos.empty() &&
           payload.boardId == 1025 && payload.startRank == 0;
  };
  // The payload owns three lists, and a failure at any of their allocations must leave all three
  // empty, not just the one that failed.
  for (const int nth : {1, 2, 3}) {
    {
      const host::CallFault fault(kGameAllocate, kInjectedError, nth);
      // A copy constructor has no result to return, so a failed copy shows only as a reset
      // payload. The block ends this fault before the next one is set.
      EXPECT_TRUE(isReset(RankingRangeOfRanks(ranks))) << nth;
    }
    const host::CallFault fault(kGameAllocate, kInjectedError, nth);
    Response<RankingRangeOfRanks> response;
    EXPECT_EQ(rankingGetRangeOfRanks(range(), &response), kFailedToAllocate);
    EXPECT_TRUE(isReset(*response.get())) << nth;
  }

  // Only pool allocations on kMainThread fail; the other threads can go on using the pool.
  const host::CallFault ids(host::CallFilter(kPoolAllocate).onThread(kMainThread), kInjectedError);
  Response<RankingUsersRanks> response;
  EXPECT_EQ(rankingGetUsersRanks(users(), &response), kFailedToAllocate);
  EXPECT_EQ(response.get()->arraySize(), 0U);
}

// Two users' transfers advance in turn, first up and then down, so each handle has to find its own
// byte count.
TEST_F(RankingTest, InterleavedTransfersEndExactlyAtTheirLastChunk) {
  struct Side {
    int32_t user;
    std::vector<std::string> chunks;
    std::string whole;
    // Starts at 0, which opens a new transfer, and is 0 again after the last upload, ready for the
    // download.
    uint32_t handle = 0;
    std::string received{};
  };
  // The chunks add up to 10 and 15 bytes. Bob has sent 10 after his second chunk, which would
  // complete the other transfer but not his.
  Side sides[] = {{kUser, {"a", "bcdefgh", "ij"}, "abcdefghij"},
                  {kBob, {"012345678", "9", "ABCDE"}, "0123456789ABCDE"}};
  post(kUser, kScore);
  post(kBob, kScore);
  for (size_t index = 0; index < 3; ++index) {
    for (Side& side : sides) {
      const Upload request = with(upload(side.chunks[index], side.whole.size()), &Upload::userId,
                                  side.user, &Upload::transferHandle, side.handle);
      ASSERT_EQ(rankingSetGameData(request, &uploaded_), kOk);
      side.handle = uploaded_.get()->transferHandle;
      EXPECT_EQ(side.handle == 0, index == 2);
      // A query between two chunks must leave the open transfers alone.
      EXPECT_EQ(resultOf(rankingGetRangeOfRanks, range()), kOk);
    }
  }
  // The first two reads take 7 bytes, less than either text, so both transfers stay open. The
  // third offers 64 bytes and gets the remaining 3 or 8.
  for (const uint64_t size : {6, 1, 64}) {
    for (Side& side : sides) {
      const Download request =
          with(download(size), &Download::userId, side.user, &Download::accountId,
               accountOf(side.user).accountId, &Download::transferHandle, side.handle);
      ASSERT_EQ(rankingGetGameData(request, &downloaded_), kOk);
      const RankingGetGameDataResult& result = *downloaded_.get();
      // Both sides read into buffer_, so each chunk is saved before the next request overwrites
      // it. The length comes from receivedSize, since the last buffer is larger than what is left.
      side.received.append(static_cast<const char*>(result.buffer), result.receivedSize);
      side.handle = result.transferHandle;
      EXPECT_EQ(side.handle == 0, size == 64);
      EXPECT_EQ(std::tuple(result.totalSize, result.bufferSize),
                std::tuple(side.whole.size(), size));
    }
  }
  EXPECT_EQ(sides[0].received, sides[0].whole);
  EXPECT_EQ(sides[1].received, sides[1].whole);
  EXPECT_EQ(numLive("score::request"), 0);
}

TEST_F(RankingTest, ATransferEndsWithAFailureOrWithItsSlot) {
  post(kUser, kScore);
  // Gives Bob a slot before the usage is noted, so that his request below does not add one to the
  // count.
  post(kBob, 1);
  const Usage idle = usage();
  {
    const Upload rest = beginUpload();
    // Set after the first chunk has gone through, so it is the second one that fails. The failure
    // must close the open request as well.
    const host::CallFault fault("score::setGameData", kInjectedError);
    EXPECT_EQ(rankingSetGameData(rest, &uploaded_), kInjectedError);
    EXPECT_EQ(uploaded_.get()->transferHandle, 0U);
    EXPECT_EQ(usage(), idle);
  }
  // Whoever sends the last chunk, the count is the transfer's.
  EXPECT_EQ(rankingSetGameData(with(beginUpload(), &Upload::userId, kBob), &uploaded_), kOk);
  EXPECT_EQ(usage(), idle);

  // Two transfers of one user are open at once. Finishing the second leaves the first one's
  // request as the only one alive.
  const Upload abandoned = beginUpload();
  EXPECT_EQ(rankingSetGameData(beginUpload(), &uploaded_), kOk);
  EXPECT_EQ(numLive("score::request"), 1);
  // The other label replaces the user's slot, and the abandoned transfer ends with it. Usage is
  // back to idle because one context has taken the place of another.
  EXPECT_EQ(resultOf(rankingGetRangeOfRanks, with(range(), &Range::serviceLabel, 1)), kOk);
  EXPECT_EQ(usage(), idle);
  // The old handle is unknown by now and must be refused, not taken as the start of a new
  // transfer.
  EXPECT_EQ(rankingSetGameData(abandoned, &uploaded_), score::kErrorInvalidId);
  EXPECT_EQ(usage(), idle);

  const host::CallLog log("score::*");
  // The new transfer cannot be noted in the list, so the request just created must be deleted
  // again before any data is sent.
  const host::CallFault count(host::CallFilter(kPoolAllocate).onThread(kMainThread),
                              kInjectedError);
  EXPECT_EQ(rankingSetGameData(upload("ab", 2), &uploaded_), kFailedToAllocate);
  EXPECT_THAT(log.calls(), ElementsAre("score::createRequest", "score::deleteRequest"));
}

TEST_F(RankingTest, AQueuedRequestHasItsOwnCopyOfTheChunk) {
  post(kUser, kScore);
  // Holds the library call until the caller's chunk has been overwritten, so only a copy taken at
  // submission can still read "mine".
  host::CallHold hold("score::setGameData");
  std::string chunk = "mine";
  const int32_t requestId = rankingSetGameData(asynchronous(upload(chunk, 4)), &uploaded_);
  // The new text has the same length, so it overwrites the very bytes that the request was given.
  chunk = "XXXX";
  hold.release();
  events_.waitForEnd(requestId);
  events_.waitForEnd(rankingGetGameData(asynchronous(download(8)), &downloaded_));
  EXPECT_STREQ(buffer_, "mine");
}

TEST_F(RankingTest, AnAbortEndsTheLibraryCall) {
  EXPECT_EQ(abortDuring("score::getRange", rankingGetRangeOfRanks, range(), range_),
            score::kErrorAborted);
  post(kUser, kScore);
  // beginUpload() runs before abortDuring is entered, so the abort hits the second chunk of an
  // open transfer and has to close its request.
  EXPECT_EQ(abortDuring("score::setGameData", rankingSetGameData, beginUpload(), uploaded_),
            score::kErrorAborted);
  EXPECT_EQ(numLive("score::request"), 0);
}

TEST_F(RankingTest, EveryFailureIsClean) {
  int64_t score = 0;
  // The score rises with every run, so that a remembered one cannot turn the next run away before
  // it reaches the library.
  expectEveryFailureIsClean(
      {.run = [&] { return resultOf(rankingSetScore, scoreOf(kUser, ++score)); },
       .restore = [] { terminateService(ServiceType::kRanking); },
       .tolerated = {kPoolAllocate}});  // the note of the best score

  post(kUser, kScore, 2);
  const auto sweep = [](auto entry, const auto& request) {
    expectEveryFailureIsClean(entry, request);
    // Again with the service running, whose termination would hide a request left open.
    expectEveryFailureIsClean({.run = [&] { return resultOf(entry, request); }});
  };
  sweep(rankingGetRangeOfRanks, range());
  sweep(rankingGetFriendsRanks, with(friends(), &Friends::characterId, 2));
  sweep(rankingGetUsersRanks, users());
  sweep(rankingSetGameData, with(upload("ab", 2), &Upload::characterId, 2));
  // Comes after the sweep of the upload, which stores the data for character 2 that is read here.
  sweep(rankingGetGameData, with(download(8), &Download::characterId, 2));
  // The latest-score board accepts the same score again and again, so this sweep can repeat one
  // fixed request.
  sweep(rankingSetScore, with(scoreOf(kUser, 1, 2), &SetScore::boardId, kLatestBoard));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
