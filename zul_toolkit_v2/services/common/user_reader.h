// What the friends, presence and user profile services share of the Web API's view of a user.
#pragma once

#include <cstdint>
#include <string_view>

#include "qev/toolkit/user_records.h"
#include "services/common/reply_reader.h"

namespace qev::toolkit::zul {

inline constexpr std::string_view kUserProfileGroup = "sdk:userProfile";

// The query values that ask for a size.
std::string_view sizeCodeOf(ProfilePictureSize size);
std::string_view sizeCodeOf(AvatarSize size);

// The names of a "personalDetail" object, and their type.
void readNames(UserProfile& profile, const Json::Value& personalDetail);

// The first of its "profilePictureUrls"; false when there is none.
bool readFirstProfilePicture(UserProfile& profile, const Json::Value& personalDetail);

// What a friend and a full profile have in common: "avatarUrl", "region", "isOfficiallyVerified",
// "user" and "personalDetail".
void readProfileSummary(UserProfile& profile, const Json::Value& object);

// What a reply's status and platform texts mean when they are none of the known ones.
enum class UnknownTexts {
  kNone,
  kBySortOrder,  // after "online" is standby, after "LUM4" is the pad, anything else is none
};

// A "presence" object with its list of details, when it is present. When the list cannot be
// allocated, `presence` is left reset.
int32_t readPresence(Presence& presence, const Json::Value& object, const char* listName,
                     UnknownTexts unknownTexts);

}  // namespace qev::toolkit::zul
