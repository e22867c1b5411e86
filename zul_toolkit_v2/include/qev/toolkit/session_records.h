// What session requests carry and what they answer with; the requests are in session.h and
// invitation.h. Texts are UTF-8 and terminated, their limits count bytes, and a longer one from the
// server is cut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxSessionIdLength = 45;
inline constexpr size_t kMaxInvitationIdLength = 60;
inline constexpr size_t kMaxLocalizedSessionInfo = 10;

// Of a user's membership in a session.
inline constexpr uint32_t kMaxSessionPriority = 99;
inline constexpr uint32_t kDefaultSessionPriority = 49;
inline constexpr uint32_t kMaxSessionIndex = 63;

using SessionId = char[48];
using InvitationId = char[64];
using SessionName = char[64];
using SessionStatus = char[256];

// In a request, any other value acts as the last.
enum class SessionPrivacy : uint32_t { kNone = 0, kPublic = 1, kPrivate = 2 };
enum class SessionType : uint32_t { kOwnerBind = 0, kOwnerMigration = 1 };

// --- Parts of requests. What they point to stays the game's. ---

struct LocalizedSessionInfo {
  SessionName sessionName = {};
  SessionStatus sessionStatus = {};
  char languageCode[16] = {};
};

// A JPEG picture, in memory or as a file. The file is read when the request runs, which ends with
// the kernel's code when there is none, with INVALID_IMAGE when it cannot be read, and with
// INVALID_IMAGE_TOO_LARGE above kMaxSize.
struct SessionImage {
  static constexpr uint64_t kMaxSize = 160 * 1024;

  char path[256] = {};  // must be set when `data` is null, and is ignored otherwise
  const void* data = nullptr;
  uint64_t size = 0;  // 1..kMaxSize with `data`, else 0
};

// Given once, when the session is created.
struct SessionFixedData {
  static constexpr uint64_t kMaxSize = 1024 * 1024;

  const void* data = nullptr;
  uint64_t size = 0;  // 1..kMaxSize with `data`, else 0
};

struct SessionChangeableData {
  static constexpr uint64_t kMaxSize = 1024;

  const void* data = nullptr;
  uint64_t size = 0;  // 1..kMaxSize with `data`, else 0
};

struct SessionPlatforms {
  bool lum4 = true;
  bool lumpad = false;
};

// A field that is left at its default is not changed.
struct SessionInfoUpdate {
  // Any other value acts as the last.
  enum class LockFlag : uint32_t { kUnchanged = 0, kLocked = 1, kUnlocked = 2 };

  SessionName sessionName = {};
  SessionStatus sessionStatus = {};

  // Their names are sent only with a `sessionName`, and their statuses only with a `sessionStatus`.
  LocalizedSessionInfo localizedSessionInfo[kMaxLocalizedSessionInfo] = {};
  uint64_t numLocalizedSessionInfo = 0;  // at most kMaxLocalizedSessionInfo

  SessionPrivacy sessionPrivacy = SessionPrivacy::kNone;
  int32_t sessionMaxUser = 0;  // changed when above 0
  LockFlag sessionLockFlag = LockFlag::kUnchanged;
};

// --- Sessions as the server describes them ---

struct SessionMember {
  // Numbered like NewInvitation::FromPlatform.
  enum class Platform : uint32_t { kNone = 0, kLumPad = 1, kLum4 = 2 };

  static constexpr int32_t kNotGiven = -1;

  UserIdentity user;
  Platform platform = Platform::kNone;
  int32_t priority = kNotGiven;  // only a search for users' sessions gives these two
  int32_t index = kNotGiven;
};

struct SessionDetails {
  SessionPrivacy sessionPrivacy = SessionPrivacy::kPublic;
  int32_t sessionMaxUser = 0;
  SessionStatus sessionStatus = {};
  UserIdentity sessionCreator{};
  SessionType sessionType = SessionType::kOwnerMigration;
};

struct SessionInfoFields : ResponseData {
  // The request that filled the record, which decides who its `members` are.
  enum class Origin : uint32_t {
    kNone = 0,
    kGetInfo = 1,        // everybody
    kFriendsSearch = 2,  // the user's friends
    kUsersSearch = 3,    // the users that were asked for
  };

  SessionId sessionId = {};
  SessionName sessionName = {};
  uint64_t sessionCreateTimestamp = 0;
  SessionPlatforms availablePlatforms;
  OwnedArray<SessionMember> members;
  Origin origin = Origin::kNone;
  uint32_t memberCount = 0;  // of the whole session, so it may exceed numMembers()
  SessionDetails details = {.sessionPrivacy = {}, .sessionType = {}};  // zero unless `hasDetails`
  bool hasDetails = false;                                             // with Origin::kGetInfo
  bool sessionLockFlag = false;

  uint64_t numMembers() const { return members.size(); }

  // Keeps `availablePlatforms`.
  void reset() {
    const SessionPlatforms kept = availablePlatforms;
    *this = SessionInfoFields();
    availablePlatforms = kept;
  }

  bool isWholeCopyOf(const SessionInfoFields& source) const {
    return numMembers() == source.numMembers();
  }
};

// A copy whose members cannot be allocated is left reset.
struct SessionInfo : AllOrNothing<SessionInfoFields> {};

struct Sessions : Payload<Sessions> {
  OwnedArray<SessionInfo> sessions;

  uint64_t numSessions() const { return sessions.size(); }
};

struct SessionCreateResult : Payload<SessionCreateResult> {
  SessionId sessionId = {};  // empty when the server's reply names none
};

// Bytes of a game, as the server returned them.
struct ByteBlock : Payload<ByteBlock> {
  OwnedArray<uint8_t> data;

  uint64_t size() const { return data.size(); }
};

struct SessionData : ByteBlock {};

// --- Invitations ---

struct ReceivedInvitation {
  InvitationId invitationId = {};
  SessionId sessionId = {};
  char receivedDate[32] = {};
  char updateDate[32] = {};  // empty when the invitation was read by its id
  UserIdentity fromUser;
  bool usedFlag = false;  // it has been consumed
  bool expired = false;
};

struct ReceivedInvitations : Payload<ReceivedInvitations> {
  OwnedArray<ReceivedInvitation> invitations;

  uint64_t numInvitations() const { return invitations.size(); }
};

struct InvitationData : ByteBlock {};

}  // namespace qev::toolkit::zul
