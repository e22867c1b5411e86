// What the session tests share: a valid request of each kind, and a way to run it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "qev/toolkit/session.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

using UpdateType = SessionUpdateRequest::UpdateType;
using SearchType = SessionSearchRequest::SearchType;
using InvitationsMode = SessionGetReceivedInvitationsRequest::Mode;
using DataType = SessionGetDataRequest::DataType;

// Bytes that a text function or a line reader would damage.
inline constexpr std::string_view kJpeg{"\xff\xd8\0JPEG\r\n\xff\xd9", 11};
inline constexpr std::string_view kBinary{"\r\n\0da\rta\n--\0\r\n", 14};

void pointAt(auto& block, std::string_view bytes) {
  block.data = bytes.data();
  block.size = bytes.size();
}

inline std::string contentsOf(const ByteBlock& block) {
  return {block.data.begin(), block.data.end()};
}

inline void leaveUnterminated(std::span<char> field) { std::ranges::fill(field, 'x'); }

// A file that exists while this object does.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string_view contents) {
    close(mkstemp(path_.data()));
    std::ofstream(path_, std::ios::binary) << contents;
  }
  TemporaryFile(const TemporaryFile&) = delete;
  ~TemporaryFile() { std::remove(path_.c_str()); }

  const std::string& path() const { return path_; }

 private:
  std::string path_ = ::testing::TempDir() + "session_test_XXXXXX";
};

inline SessionImage imageAt(std::string_view path) {
  SessionImage image;
  copyText(image.path, path);
  return image;
}

template <class R>
R aboutSession(std::string_view sessionId = "session-1") {
  R request;
  copyText(request.sessionId, sessionId);
  return request;
}

template <class R>
R aboutInvitation(std::string_view invitationId = "invitation-1") {
  R request;
  copyText(request.invitationId, invitationId);
  return request;
}

inline SessionCreateRequest creation() {
  SessionCreateRequest request;
  request.sessionPrivacy = SessionPrivacy::kPublic;
  request.sessionMaxUser = 4;
  pointAt(request.sessionImage, kJpeg);
  pointAt(request.sessionData, kBinary);
  return request;
}

inline SessionUpdateRequest updateOf(UpdateType type) {
  auto request = aboutSession<SessionUpdateRequest>();
  request.updateType = type;
  if (type == UpdateType::kChangeableSessionData) {
    pointAt(request.changeableSessionData, kBinary);
  } else if (type == UpdateType::kSessionImage) {
    pointAt(request.sessionImage, kJpeg);
  }
  return request;
}

inline SessionSendInvitationRequest invitationTo(uint64_t accountId) {
  auto request = aboutSession<SessionSendInvitationRequest>();
  request.accountIds[0] = accountId;
  request.numAccountIds = 1;
  return request;
}

inline SessionGetReceivedInvitationsRequest allInvitations() {
  SessionGetReceivedInvitationsRequest request;
  request.mode = InvitationsMode::kAll;
  return request;
}

inline SessionSearchRequest searchOf(SearchType type) {
  SessionSearchRequest request;
  request.searchType = type;
  request.accountIds[0] = 1111;
  request.accountIds[1] = 2222;
  request.numAccountIds = 2;
  return request;
}

// The result of a synchronous request whose payload is of no interest.
template <class R, class T>
int32_t run(int32_t (*entry)(const R&, Response<T>*), const R& request) {
  Response<T> response;
  return entry(request, &response);
}

// Every request succeeds with an empty reply, until a test says otherwise.
class SessionTest : public ToolkitTest {
 protected:
  SessionTest() { replyWith(""); }

  static void replyWith(const std::string& body, int32_t status = 200) {
    using enum web_api::Method;
    for (const web_api::Method method : {kGet, kPost, kPut, kDelete}) {
      host::addRoute(method, "/", {.status = status, .body = body});
    }
  }

  // The one request that has been sent since the last look.
  static host::WebRequest sent() {
    const std::vector<host::WebRequest> requests = host::takeWebRequests();
    EXPECT_EQ(requests.size(), 1U);
    return requests.at(0);
  }

  Response<Empty> done_;
};

}  // namespace qev::toolkit::zul::test
