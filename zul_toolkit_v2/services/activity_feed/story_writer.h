// The JSON bodies of the two kinds of story that a game posts.
#pragma once

#include <cstdint>
#include <span>

#include "qev/toolkit/activity_feed.h"
#include "services/common/body_writer.h"

namespace qev::toolkit::zul {

// The entries of a request's fixed arrays that are in use, and so are sent.
std::span<const uint64_t> accountIdsOf(const ActivityFeedPostPlayedWithRequest& request);
std::span<const ActivityFeedButtonCaption> buttonCaptionsOf(const ActivityFeedAction& action);

void writePlayedWithStory(BodyWriter& body, const ActivityFeedPostPlayedWithRequest& request,
                          uint64_t authorAccountId);

void writeInGameStory(BodyWriter& body, const ActivityFeedPostInGameStoryRequest& request,
                      const UserIdentity& author);

}  // namespace qev::toolkit::zul
