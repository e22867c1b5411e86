/*
 * Keeps score boards in memory and answers the score library's calls on them. Calls that concern a
 * board go through runOnBoard(), which finds it by the context's service label and the board
 * number and hands it, locked, to a lambda with the request. Queries copy entries into the
 * caller's arrays through Answer, recordScore() replaces a player's entry and ranks the board
 * anew, and game data travels in chunks whose progress the request keeps. A board has to be added
 * with addScoreBoard() before calls can find it.
 */
#include "qev/platform/score.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qev/host/score_boards.h"
#include "stand_in.h"
#include "title_contexts.h"

namespace qev::inline platform::score {
namespace {

// The account and character in `rank` together identify an entry. `gameData` stays empty until the
// last chunk of an upload is in.
struct Entry {
  Rank rank;
  Comment comment;
  GameInfo gameInfo;
  std::string gameData;
};

// Between calls the entries are sorted and their ranks run from 1 without gaps; replace() keeps
// this up. `stamp` counts the calls of replace(), so an upload of game data leaves it alone.
struct Board {
  BoardInfo info{};
  std::vector<Entry> entries{};  // best first
  uint64_t stamp = 0;

  // Strict: an equal score is not better, which decides both ties and the best-score rule.
  bool isBetter(int64_t score, int64_t other) const {
    return info.order == Order::kLowestFirst ? score < other : score > other;
  }

  // The pointer leads into the vector and is good only until the next replace().
  Entry* find(uint64_t accountId, uint32_t characterId) {
    const auto found = std::ranges::find_if(entries, [&](const Entry& entry) {
      return entry.rank.accountId == accountId && entry.rank.characterId == characterId;
    });
    return found != entries.end() ? &*found : nullptr;
  }

  // Returns the new entry's rank.
  uint32_t replace(const Entry* old, const Entry& entry) {
    // `old` must point into `entries`, and `entry` must not, since the erase moves whatever lies
    // behind the old one.
    if (old != nullptr) {
      entries.erase(entries.begin() + (old - entries.data()));
    }
    // A tie goes behind the equal scores already there: with highest first, a new 200 among 300,
    // 200, 200 and 100 takes rank 4. If nothing is worse, the entry goes to the end.
    const auto firstWorse = std::ranges::find_if(
        entries, [&](const Entry& other) { return isBetter(entry.rank.score, other.rank.score); });
    const auto inserted = entries.insert(firstWorse, entry);
    uint32_t rank = 0;
    // Renumbering changes no positions, so `inserted` stays valid and has its new rank afterwards.
    for (Entry& each : entries) {
      each.rank.rank = ++rank;
    }
    ++stamp;
    return inserted->rank.rank;
  }
};

using Boards = std::map<std::pair</*label*/ uint32_t, /*board*/ uint32_t>, Board>;

// A request serves one direction of transfer: setGameData() refuses one with a download, and
// getGameData() one with an upload.
struct Request : host::TitleRequest<host::TitleContext> {
  uint32_t characterId = 0;
  std::optional<std::string> upload;    // what has arrived
  std::optional<std::string> download;  // as it was at the first chunk
  size_t numDownloaded = 0;
};

struct Library : host::TitleContexts<Request, kErrorInvalidId, kErrorAborted, kErrorNotSignedIn> {
  Library() : TitleContexts("score::titleContext", "score::request") {}
};

Library& library() { return host::immortal<Library>(); }

// Runs `body` on the request and its board, which stays locked meanwhile.
template <typename Body>
int32_t runOnBoard(std::string_view call, int32_t handle, uint32_t boardId, bool hasValidArguments,
                   Body body) {
  // The arguments are judged inside run(), so whatever run() refuses by itself is reported first.
  return library().run(call, handle, [&](Request& request) {
    if (!hasValidArguments) {
      return kErrorInvalidArgument;
    }
    // A std::mutex guards the boards, so `body` must not lock them again, not even through
    // addScoreBoard().
    const auto boards = host::lockState<Boards>();
    const auto board = boards->find({request.context.serviceLabel, boardId});
    return board != boards->end() ? body(request, board->second) : kErrorBoardNotFound;
  });
}

// Where a query puts its answer.
template <typename RankRecord>
struct Answer {
  RankRecord* ranks;
  size_t ranksSize;
  Comment* comments;
  size_t commentsSize;
  GameInfo* gameInfos;
  size_t gameInfosSize;
  size_t count;
  uint64_t* stamp;
  uint32_t* total;

  bool isValid() const {
    return host::holds(ranks, ranksSize, count) && host::holds(comments, commentsSize, count) &&
           host::holds(gameInfos, gameInfosSize, count) && stamp != nullptr && total != nullptr;
  }

  // Does not check the index, so callers test isValid() first and stay below `count`.
  void put(size_t index, const RankRecord& rank, const Entry& entry) const {
    ranks[index] = rank;
    comments[index] = entry.comment;
    gameInfos[index] = entry.gameInfo;
  }

  // `total` is the size of the whole board, not of the page: three entries found among 50 return 3
  // with a total of 50.
  int32_t finish(const Board& board, size_t numFound) const {
    *stamp = board.stamp;
    *total = static_cast<uint32_t>(board.entries.size());
    return static_cast<int32_t>(numFound);
  }
};

// Fills the arrays from the front, so the page must not be longer than the answer's `count`.
int32_t answerWith(const Answer<Rank>& answer, const Board& board, std::span<const Entry> page) {
  for (size_t index = 0; index < page.size(); ++index) {
    answer.put(index, page[index].rank, page[index]);
  }
  return answer.finish(board, page.size());
}

int32_t queryRange(std::string_view call, int32_t handle, uint32_t boardId, uint32_t startRank,
                   const Answer<Rank>& answer, void* reserved) {
  // Ranks start at 1 and offsets at 0: startRank 11 skips ten entries. A startRank of 0 would wrap
  // round in the subtraction.
  const bool isValid = answer.isValid() && startRank != 0 && reserved == nullptr;
  return runOnBoard(call, handle, boardId, isValid, [&](Request&, const Board& board) {
    return answerWith(answer, board, host::pageOf(board.entries, startRank - 1, answer.count));
  });
}

int32_t queryFriends(std::string_view call, int32_t handle, uint32_t boardId, uint8_t includeSelf,
                     const Answer<Rank>& answer, const online::FriendsOption* option) {
  const bool isValid = answer.isValid() && host::isValid(option);
  return runOnBoard(call, handle, boardId, isValid, [&](Request& request, const Board& board) {
    // The copies keep the board's order and ranks, so friends placed 3 and 8 are reported as 3 and
    // 8, not 1 and 2. Entries of other characters than the request's are left out.
    std::vector<Entry> friends;
    std::ranges::copy_if(board.entries, std::back_inserter(friends), [&](const Entry& entry) {
      return entry.rank.characterId == request.characterId &&
             request.context.isAmongFriends(entry.rank.accountId, includeSelf != 0);
    });
    return answerWith(answer, board, host::friendsPageOf(friends, option, answer.count));
  });
}

// These overloads let queryUsers() take both kinds of list; a bare account id means its character
// 0.
UserEntry entryOf(uint64_t accountId) { return {accountId, 0, 0}; }
UserEntry entryOf(const UserEntry& user) { return user; }

template <typename User>
int32_t queryUsers(std::string_view call, int32_t handle, uint32_t boardId, const User* users,
                   size_t usersSize, const Answer<UserRank>& answer, void* reserved) {
  // The order matters: holds() and the null test come before all_of reads the caller's array.
  const bool isValid = answer.isValid() && host::holds(users, usersSize, answer.count) &&
                       reserved == nullptr &&
                       std::all_of(users, users + answer.count,
                                   [](const User& user) { return entryOf(user).reserved == 0; });
  return runOnBoard(call, handle, boardId, isValid, [&](Request&, Board& board) {
    size_t numFound = 0;
    // An answer sits at the index of its user, not packed together: if the second of three users
    // has no entry, slots 0 and 2 are filled and the call returns 2.
    for (size_t index = 0; index < answer.count; ++index) {
      const UserEntry user = entryOf(users[index]);
      if (const Entry* entry = board.find(user.accountId, user.characterId)) {
        answer.put(index, {.isRanked = 1, .reserved = 0, .rank = entry->rank}, *entry);
        ++numFound;
      }
    }
    return answer.finish(board, numFound);
  });
}

}  // namespace

int32_t createTitleContext(uint32_t serviceLabel, int32_t userId) {
  QEV_HOST_ENTER("score::createTitleContext");
  // Creation is where the module is checked; the calls below work on the handles that follow from
  // it.
  return sysmodule::isModuleLoaded(kModuleId) ? library().createContext(serviceLabel, userId)
                                              : sysmodule::kErrorNotLoaded;
}

int32_t deleteTitleContext(int32_t context) {
  QEV_HOST_ENTER_RELIABLE("score::deleteTitleContext");
  return library().deleteContext(context);
}

int32_t createRequest(int32_t context) {
  QEV_HOST_ENTER("score::createRequest");
  return library().createRequest(context);
}

int32_t deleteRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("score::deleteRequest");
  return library().deleteRequest(handle);
}

int32_t abortRequest(int32_t handle) {
  QEV_HOST_ENTER_RELIABLE("score::abortRequest");
  return library().abortRequest(handle);
}

// Needs no board, so it goes to run() directly. The character holds for later calls on the same
// request and is 0 until set.
int32_t setCharacter(int32_t handle, uint32_t characterId) {
  return library().run("score::setCharacter", handle, [&](Request& request) {
    request.characterId = characterId;
    return 0;
  });
}

int32_t getBoardInfo(int32_t handle, uint32_t boardId, BoardInfo* info, void* reserved) {
  const bool isValid = info != nullptr && reserved == nullptr;
  return runOnBoard("score::getBoardInfo", handle, boardId, isValid, [&](Request&, Board& board) {
    *info = board.info;
    return 0;
  });
}

int32_t recordScore(int32_t handle, uint32_t boardId, int64_t score, const Comment* comment,
                    const GameInfo* gameInfo, uint32_t* rank, void* reserved, void* reserved2) {
  const bool isValid = comment != nullptr && gameInfo != nullptr && rank != nullptr &&
                       gameInfo->dataSize <= sizeof(gameInfo->data) && reserved == nullptr &&
                       reserved2 == nullptr;
  const auto record = [&](const Request& request, Board& board) {
    const host::Account& account = request.context.account;
    const Entry* const old = board.find(account.accountId, request.characterId);
    // In this mode an equal score is refused too, and `rank` is not written. In other modes a
    // worse score replaces a better one.
    if (old != nullptr && board.info.updateMode == UpdateMode::kBestScore &&
        !board.isBetter(score, old->rank.score)) {
      return kErrorNotBestScore;
    }
    // The new entry starts without game data, so replacing a score drops what was uploaded for the
    // old one.
    Entry entry{.rank = {}, .comment = *comment, .gameInfo = *gameInfo, .gameData = {}};
    entry.rank.onlineId = host::onlineIdOf(account);
    entry.rank.characterId = request.characterId;
    entry.rank.accountId = account.accountId;
    entry.rank.score = score;
    *rank = board.replace(old, entry);
    return 0;
  };
  return runOnBoard("score::recordScore", handle, boardId, isValid, record);
}

// The forms of a query differ only in the name that faults and logs know them by.
#define ANSWER_PARAMETERS(RankRecord)                                          \
  RankRecord *ranks, size_t ranksSize, Comment *comments, size_t commentsSize, \
      GameInfo *gameInfos, size_t gameInfosSize, size_t count, uint64_t *stamp, uint32_t *total
// Fills Answer by position, so this list, ANSWER_PARAMETERS and the members of Answer must keep
// the same order.
#define ANSWER \
  { ranks, ranksSize, comments, commentsSize, gameInfos, gameInfosSize, count, stamp, total }

// #name turns the function's name into the text for the call, such as "score::getRange".
#define DEFINE_RANGE_QUERY(name)                                                              \
  int32_t name(int32_t handle, uint32_t boardId, uint32_t startRank, ANSWER_PARAMETERS(Rank), \
               void* reserved) {                                                              \
    return queryRange("score::" #name, handle, boardId, startRank, ANSWER, reserved);         \
  }

#define DEFINE_FRIENDS_QUERY(name)                                                             \
  int32_t name(int32_t handle, uint32_t boardId, uint8_t includeSelf, ANSWER_PARAMETERS(Rank), \
               const online::FriendsOption* option) {                                          \
    return queryFriends("score::" #name, handle, boardId, includeSelf, ANSWER, option);        \
  }

// `User` is the element type of the list and picks the entryOf() overload.
#define DEFINE_USERS_QUERY(name, User)                                                       \
  int32_t name(int32_t handle, uint32_t boardId, const User* users, size_t usersSize,        \
               ANSWER_PARAMETERS(UserRank), void* reserved) {                                \
    return queryUsers("score::" #name, handle, boardId, users, usersSize, ANSWER, reserved); \
  }

DEFINE_RANGE_QUERY(getRange)
DEFINE_RANGE_QUERY(getRangeAlternate)
DEFINE_FRIENDS_QUERY(getFriends)
DEFINE_FRIENDS_QUERY(getFriendsAlternate)
DEFINE_USERS_QUERY(getAccounts, uint64_t)
DEFINE_USERS_QUERY(getAccountsAlternate, uint64_t)
DEFINE_USERS_QUERY(getCharacters, UserEntry)
DEFINE_USERS_QUERY(getCharactersAlternate, UserEntry)

int32_t setGameData(int32_t handle, uint32_t boardId, int64_t score, uint64_t totalSize,
                    size_t chunkSize, const void* chunk, void* reserved) {
  const bool isValid = chunk != nullptr && reserved == nullptr;
  const auto receive = [&](Request& request, Board& board) {
    Entry* const entry = board.find(request.context.account.accountId, request.characterId);
    // The score must match the recorded one, so data for a score replaced meanwhile is not
    // attached to its successor.
    if (entry == nullptr || entry->rank.score != score) {
      return kErrorScoreNotFound;
    }
    std::string& received = request.upload ? *request.upload : request.upload.emplace();
    // With a total of 10, chunks of 4, 4 and 2 complete the upload; a third chunk of 4 would make
    // 12 and is refused, leaving the 8 bytes as they were.
    if (request.download || received.size() + chunkSize > totalSize) {
      return kErrorInvalidArgument;
    }
    received.append(static_cast<const char*>(chunk), chunkSize);
    // The entry changes only when all has arrived, so readers never see part of an upload.
    if (received.size() == totalSize) {
      entry->gameData = received;
      entry->rank.hasGameData = 1;
    }
    return 0;
  };
  return runOnBoard("score::setGameData", handle, boardId, isValid, receive);
}

int32_t getGameData(int32_t handle, uint32_t boardId, uint64_t accountId, uint64_t* totalSize,
                    size_t bufferSize, void* buffer, void* reserved) {
  const bool isValid = totalSize != nullptr && buffer != nullptr && reserved == nullptr;
  const auto send = [&](Request& request, Board& board) {
    if (request.upload) {
      return kErrorInvalidArgument;
    }
    // The first chunk copies the data into the request. Later chunks read that copy, whatever
    // happens to the entry, and ignore `accountId`.
    if (!request.download) {
      const Entry* const entry = board.find(accountId, request.characterId);
      if (entry == nullptr || entry->gameData.empty()) {
        return entry == nullptr ? kErrorScoreNotFound : kErrorNoGameData;
      }
      request.download = entry->gameData;
    }
    *totalSize = request.download->size();
    // The cap lets the count fit the int32_t result. With 10 bytes and a buffer of 4, successive
    // calls return 4, 4, 2 and then 0; the offset never passes the end, where copy() would throw.
    const size_t numSent = request.download->copy(
        static_cast<char*>(buffer), std::min<size_t>(bufferSize, INT32_MAX), request.numDownloaded);
    request.numDownloaded += numSent;
    return static_cast<int32_t>(numSent);
  };
  return runOnBoard("score::getGameData", handle, boardId, isValid, send);
}

}  // namespace qev::inline platform::score

namespace qev::host {

// Adding a board under a label and number already in use replaces it, dropping its entries and
// putting its stamp back to 0.
void addScoreBoard(const ScoreBoard& board) {
  (*lockState<score::Boards>())[{board.serviceLabel, board.boardId}] = {
      .info = {board.boardId, board.updateMode, board.order, {}}};
}

}  // namespace qev::host
