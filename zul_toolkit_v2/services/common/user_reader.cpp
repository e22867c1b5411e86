#include "services/common/user_reader.h"

namespace qev::toolkit::zul {
namespace {

constexpr NamedValue<OnlineStatus> kOnlineStatuses[] = {{"online", OnlineStatus::kOnline},
                                                        {"standby", OnlineStatus::kStandby},
                                                        {"offline", OnlineStatus::kOffline}};

constexpr NamedValue<Platform> kPlatforms[] = {
    {"LUM4", Platform::kLum4}, {"LUM3", Platform::kLum3}, {"LUMPAD", Platform::kLumPad}};

// For a Presence or a PresenceInfo.
void readStatusAndPlatform(auto& record, const Json::Value& object, UnknownTexts unknownTexts) {
  const std::string_view status = stringOf(object["onlineStatus"]);
  const std::string_view platform = stringOf(object["platform"]);
  const bool bySortOrder = unknownTexts == UnknownTexts::kBySortOrder;
  record.onlineStatus = bySortOrder && status > "online" ? OnlineStatus::kStandby
                                                         : valueNamed(status, kOnlineStatuses);
  record.platform =
      bySortOrder && platform > "LUM4" ? Platform::kLumPad : valueNamed(platform, kPlatforms);
}

int32_t readPresenceInfo(PresenceInfo& info, const Json::Value& object, UnknownTexts unknownTexts) {
  readStatusAndPlatform(info, object, unknownTexts);
  const Json::Value& title = object["gameTitleInfo"];
  readText(info.titleId, title["zulTitleId"]);
  readText(info.titleName, title["titleName"]);
  readText(info.gameStatus, object["gameStatus"]);
  return readBase64(info.gameData, info.gameDataSize, object["gameData"]);
}

}  // namespace

std::string_view sizeCodeOf(ProfilePictureSize size) {
  switch (size) {
    case ProfilePictureSize::kLarge:
      return "l";
    case ProfilePictureSize::kMedium:
      return "m";
    case ProfilePictureSize::kSmall:
      return "s";
    default:
      return "xl";
  }
}

std::string_view sizeCodeOf(AvatarSize size) {
  switch (size) {
    case AvatarSize::kMedium:
      return "m";
    case AvatarSize::kSmall:
      return "s";
    default:
      return "l";
  }
}

void readNames(UserProfile& profile, const Json::Value& personalDetail) {
  if (const std::string_view name = stringOf(personalDetail["displayName"]); !name.empty()) {
    copyText(profile.displayName, name);
    profile.personalDetailType = PersonalDetailType::kDisplayName;
    return;
  }
  auto& [first, middle, last] = profile.realName;
  readText(first, personalDetail["firstName"]);
  readText(middle, personalDetail["middleName"]);
  readText(last, personalDetail["lastName"]);
  const bool hasName = first[0] != '\0' || middle[0] != '\0' || last[0] != '\0';
  profile.personalDetailType = hasName ? PersonalDetailType::kRealName : PersonalDetailType::kNone;
}

bool readFirstProfilePicture(UserProfile& profile, const Json::Value& personalDetail) {
  const Json::Array& pictures = personalDetail["profilePictureUrls"].getArray();
  if (pictures.empty()) {
    return false;
  }
  readText(profile.profilePictureUrl, pictures.front()["profilePictureUrl"]);
  return true;
}

void readProfileSummary(UserProfile& profile, const Json::Value& object) {
  readText(profile.avatarUrl, object["avatarUrl"]);
  readText(profile.region, object["region"]);
  profile.isOfficiallyVerified = object["isOfficiallyVerified"].getBoolean();
  readIdentity(profile.user, object["user"]);

  const Json::Value& personalDetail = object["personalDetail"];
  if (!isPresent(personalDetail)) {
    return;
  }
  readNames(profile, personalDetail);
  if (!readFirstProfilePicture(profile, personalDetail)) {
    readText(profile.profilePictureUrl, personalDetail["profilePictureUrl"]);
  }
}

int32_t readPresence(Presence& presence, const Json::Value& object, const char* listName,
                     UnknownTexts unknownTexts) {
  if (!isPresent(object)) {
    return kOk;
  }
  readStatusAndPlatform(presence, object, unknownTexts);
  const int32_t result = readList(presence.presenceInfos, object[listName],
                                  [&](PresenceInfo& info, const Json::Value& element) {
                                    return readPresenceInfo(info, element, unknownTexts);
                                  });
  if (result < 0 && presence.presenceInfos.empty()) {
    presence.reset();
  }
  return result;
}

}  // namespace qev::toolkit::zul
