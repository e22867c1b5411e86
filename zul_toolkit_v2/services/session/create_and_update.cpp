// The jobs that describe a session to the server.
#include <span>
#include <string_view>
#include <utility>

#include "services/common/multipart_writer.h"
#include "services/session/loaded_image.h"
#include "services/session/session_call.h"
#include "services/session/session_service.h"

namespace qev::toolkit::zul {
namespace {

std::string_view nameOf(SessionPrivacy privacy) {
  return privacy == SessionPrivacy::kPublic ? "public" : "private";
}

std::string_view nameOf(SessionType type) {
  return type == SessionType::kOwnerBind ? "owner-bind" : "owner-migration";
}

Verbatim arrayOf(SessionPlatforms platforms) {
  if (platforms.lum4) {
    return {platforms.lumpad ? R"(["LUM4","LUMPAD"])" : R"(["LUM4"])"};
  }
  return {platforms.lumpad ? R"(["LUMPAD"])" : "[]"};
}

// The member `key`, followed by the member `listKey` when there are translations of it.
template <size_t kSize>
void writeLocalized(BodyWriter& json, std::string_view key, const char (&text)[kSize],
                    std::string_view listKey, std::span<const LocalizedSessionInfo> translations,
                    char (LocalizedSessionInfo::*field)[kSize]) {
  json.append(R"("%s":"%s")", key, text);
  if (translations.empty()) {
    return;
  }
  json.append(R"(,"%s":[)", listKey);
  json.appendList(translations, [&](const LocalizedSessionInfo& entry) {
    json.append(R"({"zulLanguage":"%s","%s":"%s"})", entry.languageCode, key, entry.*field);
  });
  json.append("]");
}

// `source` is a SessionCreateRequest or a SessionInfoUpdate, here and in the next two.
std::span<const LocalizedSessionInfo> translationsOf(const auto& source) {
  return {source.localizedSessionInfo, source.numLocalizedSessionInfo};
}

void writeName(BodyWriter& json, const auto& source) {
  writeLocalized(json, "sessionName", source.sessionName, "localizedSessionNames",
                 translationsOf(source), &LocalizedSessionInfo::sessionName);
}

void writeStatus(BodyWriter& json, const auto& source) {
  writeLocalized(json, "sessionStatus", source.sessionStatus, "localizedSessionStatus",
                 translationsOf(source), &LocalizedSessionInfo::sessionStatus);
}

// --- Creation ---

// Its line break belongs to it, and so counts in its part's length.
void writeDescription(BodyWriter& json, const SessionCreateRequest& request) {
  json.append(R"({"sessionPrivacy":"%s","sessionMaxUser":%d,)", nameOf(request.sessionPrivacy),
              request.sessionMaxUser);
  writeName(json, request);
  json.append(",");
  writeStatus(json, request);
  json.append(R"(,"sessionType":"%s","availablePlatforms":%s,"sessionLockFlag":%s,)",
              nameOf(request.sessionType), arrayOf(request.availablePlatforms),
              request.sessionLockFlag);
  json.append(R"("index":%d,"priority":%d})", request.index, request.priority);
  json.append("\r\n");
}

// `block` is a SessionFixedData or a SessionChangeableData.
uint64_t sizeToSend(const auto& block) { return block.data != nullptr ? block.size : 0; }

void addDataPart(MultipartWriter& parts, std::string_view description, const auto& block) {
  if (block.data != nullptr) {
    parts.addAttachment("application/octet-stream", description, bytesOf(block.data, block.size));
  }
}

// The description and an image file's contents are freed again before the body is sent.
int32_t writeCreation(MultipartWriter& parts, const SessionCreateRequest& request) {
  RETURN_IF_FAILED(require(request.numLocalizedSessionInfo <= kMaxLocalizedSessionInfo));
  BodyWriter json;
  writeDescription(json, request);
  RETURN_IF_FAILED(json.result());
  LoadedImage image;
  RETURN_IF_FAILED(image.load(request.sessionImage));

  parts.reserveFor({json.bytes().size(), image.bytes().size(), sizeToSend(request.sessionData),
                    sizeToSend(request.changeableSessionData)});
  parts.addJson("session-request", json);
  parts.addAttachment("image/jpeg", "session-image", image.bytes());
  addDataPart(parts, "session-data", request.sessionData);
  addDataPart(parts, "changeable-session-data", request.changeableSessionData);
  return kOk;
}

// --- Updates. Each gets a call whose path is the session's so far. ---

void writeChanges(BodyWriter& json, const SessionInfoUpdate& info) {
  using LockFlag = SessionInfoUpdate::LockFlag;
  auto beginMember = [&json, separator = ""]() mutable {
    json.append("%s", std::exchange(separator, ","));
  };
  json.append("{");
  if (info.sessionPrivacy != SessionPrivacy::kNone) {
    beginMember();
    json.append(R"("sessionPrivacy":"%s")", nameOf(info.sessionPrivacy));
  }
  if (info.sessionMaxUser > 0) {
    beginMember();
    json.append(R"("sessionMaxUser":%d)", info.sessionMaxUser);
  }
  if (info.sessionName[0] != '\0') {
    beginMember();
    writeName(json, info);
  }
  if (info.sessionStatus[0] != '\0') {
    beginMember();
    writeStatus(json, info);
  }
  if (info.sessionLockFlag != LockFlag::kUnchanged) {
    beginMember();
    json.append(R"("sessionLockFlag":%s)", info.sessionLockFlag == LockFlag::kLocked);
  }
  json.append("}\r\n");
}

int32_t putInfo(SessionCall& call, const SessionInfoUpdate& info, RequestMessage& message) {
  RETURN_IF_FAILED(require(info.numLocalizedSessionInfo <= kMaxLocalizedSessionInfo));
  BodyWriter json;
  writeChanges(json, info);
  call.setBody(ContentType::kJson, json);
  return call.send(message);
}

int32_t putChangeableData(SessionCall& call, const SessionChangeableData& block,
                          RequestMessage& message) {
  call.path().append("/changeableSessionData");
  call.setBody(ContentType::kOctetStream, bytesOf(block.data, sizeToSend(block)));
  return call.send(message);
}

int32_t putImage(SessionCall& call, const SessionImage& source, RequestMessage& message) {
  LoadedImage image;
  RETURN_IF_FAILED(image.load(source));
  call.path().append("/sessionImage");
  call.setBody(ContentType::kJpeg, image.bytes());
  return call.send(message);
}

int32_t putPriority(SessionCall& call, uint32_t priority, RequestMessage& message) {
  BodyWriter json;
  json.append(R"({"priority":%d})", priority);
  call.path().append("/members/me");
  call.setBody(ContentType::kJson, json);
  return call.send(message);
}

}  // namespace

int32_t SessionService::create(const SessionCreateRequest& request, SessionCreateResult& payload,
                               RequestMessage& message) {
  MultipartWriter parts;
  RETURN_IF_FAILED(writeCreation(parts, request));
  SessionCall call(HttpMethod::kPost);
  call.path().append("/v1/sessions");
  call.setBody(ContentType::kMultipartMixed, parts.finish());
  return call.sendAndRead(
      message, [&](const Json::Value& reply) { copyText(payload.sessionId, sessionIdOf(reply)); });
}

int32_t SessionService::update(const SessionUpdateRequest& request, Empty&,
                               RequestMessage& message) {
  using UpdateType = SessionUpdateRequest::UpdateType;
  SessionCall call(HttpMethod::kPut, request.sessionId);
  switch (request.updateType) {
    case UpdateType::kInfo:
      return putInfo(call, request.info, message);
    case UpdateType::kChangeableSessionData:
      return putChangeableData(call, request.changeableSessionData, message);
    case UpdateType::kSessionImage:
      return putImage(call, request.sessionImage, message);
    case UpdateType::kPriority:
      return putPriority(call, request.priority, message);
    default:
      return QEV_TOOLKIT_ZUL_V2_ERROR_INCORRECT_ARGUMENTS;
  }
}

}  // namespace qev::toolkit::zul
