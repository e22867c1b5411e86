// How the friends, presence and user profile services describe a user. Every text is terminated,
// and a longer one from the server is cut to the bytes that fit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qev/toolkit/payload.h"

namespace qev::toolkit::zul {

inline constexpr size_t kMaxGameStatusLength = 191;
inline constexpr size_t kMaxGameDataSize = 128;

enum class OnlineStatus : uint32_t { kNone = 0, kOnline = 1, kStandby = 2, kOffline = 3 };
enum class Platform : uint32_t { kNone = 0, kLum3 = 1, kLumPad = 2, kLum4 = 3 };
enum class PersonalDetailType : uint32_t { kNone = 0, kRealName = 1, kDisplayName = 2 };

// What another user is to the one who asks. A text of the server that is none of the four known
// ones is told apart only by where it sorts among them.
enum class Relation : uint32_t {
  kNone = 0,
  kMe = 1,
  kFriend = 2,
  kOtherAfterRequestedFriend = 3,
  kRequestedFriend = 4,
  kBlocked = 5,
  kOtherAfterFriend = 6,
  kOtherAfterMe = 7,
};

// Which picture a URL is wanted for. Any other value acts as the first.
enum class ProfilePictureSize : uint32_t { kExtraLarge = 0, kLarge = 1, kMedium = 2, kSmall = 3 };
enum class AvatarSize : uint32_t { kLarge = 0, kMedium = 1, kSmall = 2 };

struct UserProfile {
  static constexpr size_t kMaxLanguages = 3;
  static constexpr size_t kMaxLanguageLength = 5;

  struct RealName {
    char firstName[17];
    char middleName[17];
    char lastName[17];
  };

  UserIdentity user;
  Relation relation = Relation::kNone;
  char languagesUsed[kMaxLanguages][16] = {};  // unused entries are empty
  char region[3] = {};
  PersonalDetailType personalDetailType = PersonalDetailType::kNone;
  union {  // as personalDetailType says
    RealName realName = {};
    char displayName[33];
  };
  char aboutMe[141] = {};
  char avatarUrl[129] = {};
  char profilePictureUrl[257] = {};
  bool isOfficiallyVerified = false;
};
static_assert(sizeof(UserProfile) == 672);

// What a user does on one platform or in one title.
struct PresenceInfo {
  OnlineStatus onlineStatus = OnlineStatus::kNone;
  Platform platform = Platform::kNone;
  char titleId[13] = {};
  char titleName[128] = {};
  char gameStatus[kMaxGameStatusLength + 1] = {};
  uint8_t gameData[kMaxGameDataSize] = {};
  uint64_t gameDataSize = 0;  // at most kMaxGameDataSize
};
static_assert(sizeof(PresenceInfo) == 480);

struct PresenceFields : ResponseData {
  UserIdentity user;
  OnlineStatus onlineStatus = OnlineStatus::kNone;
  Platform platform = Platform::kNone;
  OwnedArray<PresenceInfo> presenceInfos;

  uint64_t numPresenceInfos() const { return presenceInfos.size(); }

  // Keeps `user`.
  void reset() {
    onlineStatus = OnlineStatus::kNone;
    platform = Platform::kNone;
    presenceInfos.reset();
  }

  bool isWholeCopyOf(const PresenceFields& source) const {
    return numPresenceInfos() == source.numPresenceInfos();
  }
};

// A user's overall state. A copy whose list cannot be allocated is left reset.
struct Presence : AllOrNothing<PresenceFields> {};
static_assert(sizeof(Presence) == 64);

}  // namespace qev::toolkit::zul
