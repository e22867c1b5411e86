// The score library (libQevZulScore): score boards, and the game data attached to a score.
//
// A board holds one entry for each account and character. The layout of the records and the meaning
// of their fields are this platform's own. Every `reserved` argument is null, and an argument named
// `...Size` counts bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/platform/online_types.h"
#include "qev/platform/sysmodule.h"

namespace qev::inline platform::score {

inline constexpr sysmodule::ModuleId kModuleId = 30;

inline constexpr int32_t kErrorInvalidArgument = 0x80c10001;
inline constexpr int32_t kErrorInvalidId = 0x80c10002;
inline constexpr int32_t kErrorAborted = 0x80c10003;
inline constexpr int32_t kErrorNotSignedIn = 0x80c10004;
inline constexpr int32_t kErrorBoardNotFound = 0x80c10005;
inline constexpr int32_t kErrorScoreNotFound = 0x80c10006;
inline constexpr int32_t kErrorNoGameData = 0x80c10007;
inline constexpr int32_t kErrorNotBestScore = 0x80550815;

// --- Records ---

enum class UpdateMode : uint32_t { kBestScore = 0, kLatestScore = 1 };
enum class Order : uint32_t { kHighestFirst = 0, kLowestFirst = 1 };

struct BoardInfo {
  uint32_t boardId;
  UpdateMode updateMode;
  Order order;
  uint8_t reserved[12];
};
static_assert(sizeof(BoardInfo) == 24);
static_assert(offsetof(BoardInfo, updateMode) == 4 && offsetof(BoardInfo, order) == 8);

struct Comment {
  char text[64];
};
static_assert(sizeof(Comment) == 64);

// The game's own bytes, which come back with every rank.
struct GameInfo {
  uint64_t dataSize;
  uint8_t data[192];
};
static_assert(sizeof(GameInfo) == 200);

struct Rank {
  online::OnlineId onlineId;
  uint32_t characterId;
  uint64_t accountId;
  int64_t score;
  uint32_t rank;  // from 1; of equal scores, the earlier ranks first
  uint32_t hasGameData;
  uint8_t reserved[96];
};
static_assert(sizeof(Rank) == 144);

struct UserRank {
  uint32_t isRanked;  // with 0, `rank` is not written
  uint32_t reserved;
  Rank rank;
};
static_assert(sizeof(UserRank) == 152);

struct UserEntry {
  uint64_t accountId;
  int32_t characterId;
  uint32_t reserved;  // 0
};
static_assert(sizeof(UserEntry) == 16);

// --- Contexts and requests ---

// Returns a positive id. Deleting a context deletes the requests that are still open on it.
QEV_EXPORT int32_t createTitleContext(uint32_t serviceLabel, int32_t userId);
QEV_EXPORT int32_t deleteTitleContext(int32_t context);

// Returns a positive handle. An abort, from any thread, ends its running or next call.
QEV_EXPORT int32_t createRequest(int32_t context);
QEV_EXPORT int32_t deleteRequest(int32_t handle);
QEV_EXPORT int32_t abortRequest(int32_t handle);

// The character of the request's score, game data or friends query; 0 unless set.
QEV_EXPORT int32_t setCharacter(int32_t handle, uint32_t characterId);

// --- Scores ---

QEV_EXPORT int32_t getBoardInfo(int32_t handle, uint32_t boardId, BoardInfo* info, void* reserved);

// Replaces the user's entry, and with it its game data. `rank` receives the entry's new rank.
QEV_EXPORT int32_t recordScore(int32_t handle, uint32_t boardId, int64_t score,
                               const Comment* comment, const GameInfo* gameInfo, uint32_t* rank,
                               void* reserved, void* reserved2);

// --- Queries ---
//
// Each fills up to `count` elements of its three arrays, and returns how many entries it found.
// `stamp` receives a number that grows with every score that the board takes, and `total` the
// number of entries on the board. On this platform an alternate form answers as the other does.

using RangeQuery = int32_t(int32_t handle, uint32_t boardId, uint32_t startRank, Rank* ranks,
                           size_t ranksSize, Comment* comments, size_t commentsSize,
                           GameInfo* gameInfos, size_t gameInfosSize, size_t count, uint64_t* stamp,
                           uint32_t* total, void* reserved);
QEV_EXPORT RangeQuery getRange, getRangeAlternate;

// In the order of the board, and with the user's own entry unless `includeSelf` is 0.
using FriendsQuery = int32_t(int32_t handle, uint32_t boardId, uint8_t includeSelf, Rank* ranks,
                             size_t ranksSize, Comment* comments, size_t commentsSize,
                             GameInfo* gameInfos, size_t gameInfosSize, size_t count,
                             uint64_t* stamp, uint32_t* total, const online::FriendsOption* option);
QEV_EXPORT FriendsQuery getFriends, getFriendsAlternate;

// Element i is about user i. A bare account id stands for its character 0.
template <typename User>
using UsersQuery = int32_t(int32_t handle, uint32_t boardId, const User* users, size_t usersSize,
                           UserRank* ranks, size_t ranksSize, Comment* comments,
                           size_t commentsSize, GameInfo* gameInfos, size_t gameInfosSize,
                           size_t count, uint64_t* stamp, uint32_t* total, void* reserved);
QEV_EXPORT UsersQuery<uint64_t> getAccounts, getAccountsAlternate;
QEV_EXPORT UsersQuery<UserEntry> getCharacters, getCharactersAlternate;

// --- Game data ---
//
// A request carries one transfer, and each call on it moves the next chunk.

// `score` is that of the user's entry. The data takes effect with its last byte.
QEV_EXPORT int32_t setGameData(int32_t handle, uint32_t boardId, int64_t score, uint64_t totalSize,
                               size_t chunkSize, const void* chunk, void* reserved);

// Returns the number of bytes written. Every call stores `totalSize`.
QEV_EXPORT int32_t getGameData(int32_t handle, uint32_t boardId, uint64_t accountId,
                               uint64_t* totalSize, size_t bufferSize, void* buffer,
                               void* reserved);

}  // namespace qev::inline platform::score
