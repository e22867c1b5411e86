#include "services/activity_feed/story_writer.h"

#include <algorithm>
#include <string_view>

#include "core/text.h"

namespace qev::toolkit::zul {
namespace {

using ActionType = ActivityFeedAction::Type;

void writeAccount(BodyWriter& body, uint64_t accountId) {
  body.append(R"({"type":"ONLINE_ID","accountId":"%lu"})", accountId);
}

void writeUser(BodyWriter& body, const UserIdentity& user) {
  body.append(R"({"type":"ONLINE_ID","meta":"%s","accountId":"%lu"})", user.onlineId,
              user.accountId);
}

// An object with a member for each language.
template <class Caption>
void writeCaptions(BodyWriter& body, std::span<const Caption> captions) {
  body.append("{");
  body.appendList(captions, [&](const Caption& caption) {
    body.append(R"("%s":"%s")", caption.languageCode, caption.text);
  });
  body.append("}");
}

bool isSent(const ActivityFeedAction& action) {
  return action.type == ActionType::kUrl || action.type == ActionType::kStore ||
         action.type == ActionType::kStartGame;
}

void writeAction(BodyWriter& body, const ActivityFeedAction& action) {
  if (action.type == ActionType::kUrl) {
    body.append(R"({"type":"url","uri":"%s","platform":"LUM4")", action.uri);
  } else if (action.type == ActionType::kStore) {
    body.append(R"({"type":"store","platform":"LUM4","serviceLabel":"%d")", action.serviceLabel);
    body.append(R"(,"productCategoryLabel":"%s")", action.productCategoryLabel);
  } else {
    body.append(R"({"type":"startgame","platform":"LUM4","startArguments":"%s")",
                textOf(bytesOf(action.startArguments, action.startArgumentsSize)));
  }
  if (const auto captions = buttonCaptionsOf(action); !captions.empty()) {
    body.append(R"(,"buttonCaptions":)");
    writeCaptions(body, captions);
  }
  if (action.imageUrl[0] != '\0') {
    body.append(R"(,"imageUrl":"%s")", action.imageUrl);
  }
  body.append("}");
}

// The whole member and the comma after it, or nothing when no action is sent.
void writeActions(BodyWriter& body, std::span<const ActivityFeedAction> actions) {
  if (std::ranges::none_of(actions, isSent)) {
    return;
  }
  body.append(R"("actions":[)");
  std::string_view separator;
  for (const ActivityFeedAction& action : actions) {
    if (isSent(action)) {
      body.appendBytes(separator);
      writeAction(body, action);
      separator = ",";
    }
  }
  body.append("],");
}

void writeMediaTargets(BodyWriter& body, const ActivityFeedMedia& media) {
  if (media.largeImageUrl[0] != '\0') {
    body.append(R"({"meta":"%s","type":"LARGE_IMAGE_URL"},)", media.largeImageUrl);
  }
  if (media.videoUrl[0] != '\0') {
    body.append(R"({"meta":"%s","type":"VIDEO_URL"},)", media.videoUrl);
  }
}

}  // namespace

// Bounded here as well, since the matching service's requests do not pass the entry function.
std::span<const uint64_t> accountIdsOf(const ActivityFeedPostPlayedWithRequest& request) {
  return {request.accountIds, std::min(request.numAccountIds, std::size(request.accountIds))};
}

std::span<const ActivityFeedButtonCaption> buttonCaptionsOf(const ActivityFeedAction& action) {
  const auto isUnused = [](const auto& caption) { return caption.text[0] == '\0'; };
  return {action.buttonCaptions, std::ranges::find_if(action.buttonCaptions, isUnused)};
}

void writePlayedWithStory(BodyWriter& body, const ActivityFeedPostPlayedWithRequest& request,
                          uint64_t authorAccountId) {
  body.append(R"({"source":)");
  writeAccount(body, authorAccountId);
  body.append(R"(,"storyType":"PLAYED_WITH","targets":[)");
  body.append(R"({"meta":"%s","type":"PLAYED_DESCRIPTION"})", request.description);
  for (const uint64_t accountId : accountIdsOf(request)) {
    body.append(",");
    writeAccount(body, accountId);
  }
  body.append("]}");
}

void writeInGameStory(BodyWriter& body, const ActivityFeedPostInGameStoryRequest& request,
                      const UserIdentity& author) {
  body.append(R"({"captions":)");
  writeCaptions(body, std::span(request.captions, request.numCaptions));
  body.append(R"(,"condensedCaptions":)");
  writeCaptions(body, std::span(request.condensedCaptions, request.numCondensedCaptions));
  if (request.storyComment[0] != '\0') {
    body.append(R"(,"storyComment":"%s")", request.storyComment);
  }
  body.append(R"(,"source":)");
  writeUser(body, author);
  body.append(",");
  writeActions(body, request.actions);
  body.append(R"("storyType":"IN_GAME_POST","subType":%d,"targets":[)", request.subType);
  writeMediaTargets(body, request.media);
  writeUser(body, author);
  body.append("]}");
}

}  // namespace qev::toolkit::zul
