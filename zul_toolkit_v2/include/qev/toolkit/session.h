// Player sessions on the server: creating, finding, joining, reading, changing and leaving them.
//
//   the host:   sessionCreate, sessionSendInvitation, sessionUpdate..., sessionLeave
//   the others: sessionSearch or an invitation, sessionGetData, sessionJoin, ..., sessionLeave
//
// request.h says what all entry functions have in common. Here they also refuse, with
// INCORRECT_ARGUMENTS, an empty `sessionId` and any text in use that has no terminator in its
// field. A request that selects its kind with a value beyond those listed is accepted, and ends
// with INCORRECT_ARGUMENTS without anything being sent; a search is the exception (see there).
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/platform/export.h"
#include "qev/toolkit/invitation.h"
#include "qev/toolkit/response.h"
#include "qev/toolkit/session_records.h"

namespace qev::toolkit::zul {

// --- Creating, joining and leaving ---

struct SessionCreateRequest : Request<RequestType::kSessionCreate> {
  SessionPrivacy sessionPrivacy = SessionPrivacy::kNone;  // must be set
  SessionType sessionType = SessionType::kOwnerMigration;
  SessionName sessionName = {};
  SessionStatus sessionStatus = {};
  LocalizedSessionInfo localizedSessionInfo[kMaxLocalizedSessionInfo] = {};
  uint64_t numLocalizedSessionInfo = 0;  // at most kMaxLocalizedSessionInfo
  SessionFixedData sessionData;          // this, the next or both must be set
  SessionChangeableData changeableSessionData;
  SessionImage sessionImage;                    // must be set
  int32_t sessionMaxUser = 0;                   // 1 or more
  uint32_t priority = kDefaultSessionPriority;  // the creator's; at most kMaxSessionPriority
  uint32_t index = 0;                           // the creator's; at most kMaxSessionIndex
  SessionPlatforms availablePlatforms;
  bool sessionLockFlag = false;
};

// The user becomes the session's first member. While the request runs, the library pool holds its
// data and image twice.
QEV_EXPORT int32_t sessionCreate(const SessionCreateRequest& request,
                                 Response<SessionCreateResult>* response);

struct SessionJoinRequest : Request<RequestType::kSessionJoin> {
  uint32_t priority = kDefaultSessionPriority;  // at most kMaxSessionPriority
  uint32_t index = 0;                           // at most kMaxSessionIndex
  SessionId sessionId = {};
};

QEV_EXPORT int32_t sessionJoin(const SessionJoinRequest& request, Response<Empty>* response);

struct SessionLeaveRequest : Request<RequestType::kSessionLeave> {
  SessionId sessionId = {};
};

QEV_EXPORT int32_t sessionLeave(const SessionLeaveRequest& request, Response<Empty>* response);

// --- Changing ---

struct SessionUpdateRequest : Request<RequestType::kSessionUpdate> {
  enum class UpdateType : uint32_t {
    kInvalid = 0,
    kInfo = 1,
    kChangeableSessionData = 2,
    kSessionImage = 3,
    kPriority = 4,
  };

  // The largest change, so that all four start at zero.
  SessionUpdateRequest() : info() {}

  union {  // fill in the one that updateType names
    SessionInfoUpdate info;
    SessionChangeableData changeableSessionData;  // not empty
    SessionImage sessionImage;
    uint32_t priority;  // the user's own; at most kMaxSessionPriority
  };
  SessionId sessionId = {};
  UpdateType updateType = UpdateType::kInvalid;  // must be set
};

QEV_EXPORT int32_t sessionUpdate(const SessionUpdateRequest& request, Response<Empty>* response);

// --- Reading ---

struct SessionGetInfoRequest : Request<RequestType::kSessionGetInfo> {
  SessionId sessionId = {};
};

// When the members cannot be allocated, the rest of the payload is still filled.
QEV_EXPORT int32_t sessionGetInfo(const SessionGetInfoRequest& request,
                                  Response<SessionInfo>* response);

struct SessionGetDataRequest : Request<RequestType::kSessionGetData> {
  enum class DataType : uint32_t { kSessionData = 0, kChangeableSessionData = 1 };

  SessionId sessionId = {};
  DataType dataType = DataType::kSessionData;
};

QEV_EXPORT int32_t sessionGetData(const SessionGetDataRequest& request,
                                  Response<SessionData>* response);

// --- Searching ---

struct SessionSearchRequest : Request<RequestType::kSessionSearch> {
  static constexpr size_t kMaxAccountIds = 50;
  static constexpr int32_t kAnyIndex = -1;
  static constexpr uint32_t kMaxLimit = 100;

  enum class SearchType : uint32_t {
    kInvalid = 0,
    kFriends = 1,  // one page of the sessions that the user's friends are in
    kUsers = 2,    // the sessions of `accountIds`; one that several of them share is listed once
  };

  uint64_t accountIds[kMaxAccountIds] = {};      // kUsers: the first is not 0
  uint64_t numAccountIds = 0;                    // kUsers: 1..kMaxAccountIds
  int32_t index = kAnyIndex;                     // kUsers may narrow it to 0..kMaxSessionIndex
  uint32_t offset = 0;                           // kFriends
  uint32_t limit = kMaxLimit;                    // kFriends, but never above kMaxLimit
  SearchType searchType = SearchType::kInvalid;  // must be set
};

// The entry checks a `searchType` beyond those listed as it checks kFriends, so its `index` must be
// kAnyIndex; the search then completes with 0 at once, sending nothing and leaving the payload as
// it was.
//
// When the game's allocator fails, a search of kFriends keeps the sessions that it had read, and
// one of kUsers keeps none.
QEV_EXPORT int32_t sessionSearch(const SessionSearchRequest& request, Response<Sessions>* response);

}  // namespace qev::toolkit::zul
