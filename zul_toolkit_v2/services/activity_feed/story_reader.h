// Reads one element of an activity feed reply.
#pragma once

#include <cstdint>

#include "qev/json/json.h"
#include "qev/toolkit/activity_feed.h"

namespace qev::toolkit::zul {

void readStory(ActivityFeedStory& story, const Json::Value& object);
void readSharedVideo(ActivityFeedSharedVideo& video, const Json::Value& object);
void readUserWhoLiked(ActivityFeedUser& user, const Json::Value& object);

// On FAILED_TO_ALLOCATE the story has its texts but no users.
int32_t readPlayedWithStory(ActivityFeedPlayedWithStory& story, const Json::Value& object);

}  // namespace qev::toolkit::zul
