// What goes out: paths, bodies, image files and the records of the dialog.
#include <memory>

#include "services/session/tests/session_test.h"
#include "testing/mime_parts.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Key;
using web_api::Method;

constexpr const char* kJsonType = "application/json; charset=utf-8";

std::map<std::string, std::string> partsOf(const host::WebRequest& request) {
  return splitMultipart(request.contentType, request.body);
}

std::string hex(std::string_view bytes) {
  std::string digits;
  for (const unsigned char byte : bytes) {
    digits += {"0123456789abcdef"[byte / 16], "0123456789abcdef"[byte % 16]};
  }
  return digits;
}

// The lines that read_mime.py prints.
std::vector<std::string> readWithPython(const host::WebRequest& request) {
  const TemporaryFile message("Content-Type: " + request.contentType + "\r\n\r\n" + request.body);
  const TemporaryFile output("");
  const std::string command =
      "python3 '" READ_MIME_SCRIPT "' '" + message.path() + "' >'" + output.path() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::vector<std::string> lines;
  std::ifstream file(output.path());
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

void addTranslations(auto& target) {
  target.localizedSessionInfo[0] = {"Arène", "Prêt", "fr"};
  target.localizedSessionInfo[1] = {"A\\B", "1\n2", "d\"e"};
  target.numLocalizedSessionInfo = 2;
}

class SessionRequestsTest : public SessionTest {
 protected:
  template <class R, class T>
  static host::WebRequest send(int32_t (*entry)(const R&, Response<T>*), const R& request) {
    EXPECT_EQ(run(entry, request), kOk);
    return sent();
  }

  static void expectExchange(const host::WebRequest& request, Method method, std::string_view path,
                             std::string_view contentType = "", std::string_view body = "") {
    EXPECT_EQ(request.path, path);
    EXPECT_EQ(request.apiGroup, "sdk:sessionInvitation") << path;
    EXPECT_EQ(request.method, method) << path;
    EXPECT_EQ(request.contentType, contentType) << path;
    EXPECT_EQ(request.body, body) << path;
  }
};

TEST_F(SessionRequestsTest, JoinLeaveAndReads) {
  expectExchange(send(sessionJoin, aboutSession<SessionJoinRequest>("a/b?c")), Method::kPost,
                 "/v1/sessions/a%2Fb%3Fc/members?index=0&priority=49");
  expectExchange(send(sessionLeave, aboutSession<SessionLeaveRequest>("s")), Method::kDelete,
                 "/v1/sessions/s/members/me");
  expectExchange(send(sessionGetInfo, aboutSession<SessionGetInfoRequest>("s")), Method::kGet,
                 "/v1/sessions/s?fields=@default,members,sessionLockFlag");

  auto read = aboutSession<SessionGetDataRequest>("s");
  expectExchange(send(sessionGetData, read), Method::kGet, "/v1/sessions/s/sessionData");
  read.dataType = DataType::kChangeableSessionData;
  expectExchange(send(sessionGetData, read), Method::kGet, "/v1/sessions/s/changeableSessionData");
}

TEST_F(SessionRequestsTest, Searches) {
  SessionSearchRequest search = searchOf(SearchType::kFriends);
  search.offset = 20;
  expectExchange(send(sessionSearch, search), Method::kGet,
                 "/v1/users/me/friends/sessions?fields=@default,sessionName,sessionCreateTimestamp,"
                 "availablePlatforms,memberCount,sessionLockFlag,friends&offset=20&limit=100");

  search.searchType = SearchType::kUsers;
  search.accountIds[1] = UINT64_MAX;
  expectExchange(send(sessionSearch, search), Method::kGet,
                 "/v1/users/@users/sessions?accountIds=1111,18446744073709551615&fields=@default,"
                 "sessionName,sessionCreateTimestamp,availablePlatforms,memberCount,"
                 "sessionLockFlag,priority,index");
  search.index = 0;
  EXPECT_THAT(send(sessionSearch, search).path, EndsWith("priority,index&index=0"));
}

TEST_F(SessionRequestsTest, ReceivedInvitations) {
  expectExchange(send(sessionGetReceivedInvitations, allInvitations()), Method::kGet,
                 "/v1/users/me/invitations"
                 "?fields=@default,sessionId,receivedDate,expired,updateDate,fromUser");
  expectExchange(
      send(sessionGetReceivedInvitations,
           aboutInvitation<SessionGetReceivedInvitationsRequest>("i&")),
      Method::kGet,
      "/v1/users/me/invitations/i%26?fields=@default,session,members,session.sessionLockFlag");
  expectExchange(
      send(sessionGetInvitationData, aboutInvitation<SessionGetInvitationDataRequest>("i/")),
      Method::kGet, "/v1/users/me/invitations/i%2F/invitationData");
  expectExchange(
      send(sessionConsumeInvitation, aboutInvitation<SessionConsumeInvitationRequest>("i ")),
      Method::kPut, "/v1/users/me/invitations/i%20", kJsonType, R"({"usedFlag":true})");
}

// --- Updates ---

TEST_F(SessionRequestsTest, EachKindOfUpdate) {
  expectExchange(send(sessionUpdate, updateOf(UpdateType::kInfo)), Method::kPut,
                 "/v1/sessions/session-1", kJsonType, "{}\r\n");
  expectExchange(send(sessionUpdate, updateOf(UpdateType::kChangeableSessionData)), Method::kPut,
                 "/v1/sessions/session-1/changeableSessionData", "application/octet-stream",
                 kBinary);
  expectExchange(send(sessionUpdate, updateOf(UpdateType::kSessionImage)), Method::kPut,
                 "/v1/sessions/session-1/sessionImage", "image/jpeg", kJpeg);
  expectExchange(send(sessionUpdate, updateOf(UpdateType::kPriority)), Method::kPut,
                 "/v1/sessions/session-1/members/me", kJsonType, R"({"priority":0})");
}

TEST_F(SessionRequestsTest, AnInfoUpdateSendsOnlyWhatChanges) {
  using LockFlag = SessionInfoUpdate::LockFlag;
  const std::string names =
      R"("sessionName":"N","localizedSessionNames":[{"zulLanguage":"fr","sessionName":"Arène"},)"
      R"({"zulLanguage":"d\"e","sessionName":"A\\B"}])";
  const std::string statuses =
      R"("sessionStatus":"S","localizedSessionStatus":[{"zulLanguage":"fr","sessionStatus":"Prêt"},)"
      R"({"zulLanguage":"d\"e","sessionStatus":"1\n2"}])";
  const std::pair<SessionInfoUpdate, std::string> cases[] = {
      {{.sessionMaxUser = 8}, R"("sessionMaxUser":8)"},
      {{.sessionMaxUser = -1, .sessionLockFlag = LockFlag{7}}, R"("sessionLockFlag":false)"},
      {{.sessionName = "N", .sessionPrivacy = SessionPrivacy{7}},
       R"("sessionPrivacy":"private",)" + names},
      {{.sessionStatus = "S"}, statuses},
      {{"N", "S", {}, 0, SessionPrivacy::kPublic, 2, LockFlag::kLocked},
       R"("sessionPrivacy":"public","sessionMaxUser":2,)" + names + "," + statuses +
           R"(,"sessionLockFlag":true)"},
  };
  for (const auto& [info, members] : cases) {
    SessionUpdateRequest request = updateOf(UpdateType::kInfo);
    request.info = info;
    addTranslations(request.info);
    EXPECT_EQ(send(sessionUpdate, request).body, "{" + members + "}\r\n");
  }
}

// --- Multipart bodies ---

constexpr const char* kMultipartType =
    R"(multipart/mixed; boundary="7341db8eb3e39bdb87a19a069106223c")";

TEST_F(SessionRequestsTest, ACreationByteForByte) {
  SessionCreateRequest request = creation();
  pointAt(request.changeableSessionData, "changeable");
  const std::string json =
      R"({"sessionPrivacy":"public","sessionMaxUser":4,"sessionName":"","sessionStatus":"",)"
      R"("sessionType":"owner-migration","availablePlatforms":["LUM4"],"sessionLockFlag":false,)"
      R"("index":0,"priority":49})";
  const host::WebRequest posted = send(sessionCreate, request);
  // clang-format off
  expectExchange(posted, Method::kPost, "/v1/sessions", kMultipartType,
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:application/json; charset=utf-8\r\n"
      "Content-Description:session-request\r\n"
      "Content-Length:194\r\n"
      "\r\n" + json + "\r\n\r\n"
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:image/jpeg\r\n"
      "Content-Description:session-image\r\n"
      "Content-Disposition:attachment\r\n"
      "Content-Length:11\r\n"
      "\r\n" + std::string(kJpeg) + "\r\n"
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:application/octet-stream\r\n"
      "Content-Description:session-data\r\n"
      "Content-Disposition:attachment\r\n"
      "Content-Length:14\r\n"
      "\r\n" + std::string(kBinary) + "\r\n"
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:application/octet-stream\r\n"
      "Content-Description:changeable-session-data\r\n"
      "Content-Disposition:attachment\r\n"
      "Content-Length:10\r\n"
      "\r\nchangeable\r\n"
      "--7341db8eb3e39bdb87a19a069106223c--");
  // clang-format on
  EXPECT_EQ(json.size() + 2, 194U);

  EXPECT_THAT(
      readWithPython(posted),
      ElementsAre("session-request application/json 194 " + hex(json + "\r\n"),
                  "session-image image/jpeg 11 " + hex(kJpeg),
                  "session-data application/octet-stream 14 " + hex(kBinary),
                  "changeable-session-data application/octet-stream 10 " + hex("changeable")));
}

TEST_F(SessionRequestsTest, ACreationWithEveryFieldSet) {
  SessionCreateRequest request = creation();
  request.sessionPrivacy = SessionPrivacy::kPrivate;
  request.sessionType = SessionType::kOwnerBind;
  copyText(request.sessionName, "\"N\"");
  copyText(request.sessionStatus, "S");
  addTranslations(request);
  request.sessionData = {};
  pointAt(request.changeableSessionData, kBinary);
  request.priority = 1;
  request.index = 2;
  request.availablePlatforms.lumpad = true;
  request.sessionLockFlag = true;

  const auto parts = partsOf(send(sessionCreate, request));
  EXPECT_THAT(parts, ElementsAre(Key("changeable-session-data"), Key("session-image"),
                                 Key("session-request")));
  EXPECT_EQ(
      parts.at("session-request"),
      R"({"sessionPrivacy":"private","sessionMaxUser":4,"sessionName":"\"N\"",)"
      R"("localizedSessionNames":[{"zulLanguage":"fr","sessionName":"Arène"},)"
      R"({"zulLanguage":"d\"e","sessionName":"A\\B"}],"sessionStatus":"S",)"
      R"("localizedSessionStatus":[{"zulLanguage":"fr","sessionStatus":"Prêt"},)"
      R"({"zulLanguage":"d\"e","sessionStatus":"1\n2"}],"sessionType":"owner-bind",)"
      R"("availablePlatforms":["LUM4","LUMPAD"],"sessionLockFlag":true,"index":2,"priority":1})"
      "\r\n");

  request.availablePlatforms = {.lum4 = false, .lumpad = true};
  EXPECT_THAT(send(sessionCreate, request).body, HasSubstr(R"("availablePlatforms":["LUMPAD"],)"));
  request.availablePlatforms = {.lum4 = false, .lumpad = false};
  EXPECT_THAT(send(sessionCreate, request).body, HasSubstr(R"("availablePlatforms":[],)"));
}

TEST_F(SessionRequestsTest, TheLargestCreationFitsTheDefaultPoolsAndIsCopied) {
  const auto fillWithEscapes = [](std::span<char> field) {
    copyText(field, std::string(field.size(), '\x01'));
  };
  SessionCreateRequest request = creation();
  fillWithEscapes(request.sessionName);
  fillWithEscapes(request.sessionStatus);
  for (LocalizedSessionInfo& entry : request.localizedSessionInfo) {
    fillWithEscapes(entry.sessionName);
    fillWithEscapes(entry.sessionStatus);
    fillWithEscapes(entry.languageCode);
  }
  request.numLocalizedSessionInfo = 10;
  std::string data(1048576, 'd');
  std::string changeable(1024, 'c');
  std::string image(163840, 'i');
  pointAt(request.sessionData, data);
  pointAt(request.changeableSessionData, changeable);
  pointAt(request.sessionImage, image);

  // The join keeps the main thread from the creation until the game has reused its buffers.
  host::CallHold hold("web_api::sendRequest");
  sessionJoin(asynchronous(aboutSession<SessionJoinRequest>()), &done_);
  ASSERT_TRUE(hold.waitUntilReached());
  const auto created = std::make_unique<Response<SessionCreateResult>>();
  const int32_t id = sessionCreate(asynchronous(request), created.get());
  for (std::string* buffer : {&data, &changeable, &image}) {
    std::ranges::fill(*buffer, '!');
  }
  hold.release();
  events_.waitForEnd(id);
  ASSERT_EQ(created->getReturnCode(), kOk);

  const auto parts = partsOf(host::takeWebRequests().at(1));
  EXPECT_TRUE(parts.at("session-data") == std::string(1048576, 'd'));
  EXPECT_TRUE(parts.at("changeable-session-data") == std::string(1024, 'c'));
  EXPECT_TRUE(parts.at("session-image") == std::string(163840, 'i'));
  EXPECT_EQ(std::ranges::count(parts.at("session-request"), '\\'), 11 * (63 + 255) + 20 * 15);
}

TEST_F(SessionRequestsTest, AnInvitationByteForByte) {
  SessionSendInvitationRequest request = invitationTo(1111);
  request.accountIds[1] = 2222;
  request.numAccountIds = 2;
  copyText(request.message, "Say \"yes\"");
  request.attachment = kBinary.data();
  request.attachmentSize = kBinary.size();
  const std::string json = R"({"to":[1111,2222],"message":"Say \"yes\""})";
  const host::WebRequest posted = send(sessionSendInvitation, request);
  // clang-format off
  expectExchange(posted, Method::kPost, "/v1/sessions/session-1/invitations", kMultipartType,
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:application/json; charset=utf-8\r\n"
      "Content-Description:invitation-request\r\n"
      "Content-Length:42\r\n"
      "\r\n" + json + "\r\n\r\n"
      "--7341db8eb3e39bdb87a19a069106223c\r\n"
      "Content-Type:application/octet-stream\r\n"
      "Content-Description:invitation-data\r\n"
      "Content-Disposition:attachment\r\n"
      "Content-Length:14\r\n"
      "\r\n" + std::string(kBinary) + "\r\n"
      "--7341db8eb3e39bdb87a19a069106223c--");
  // clang-format on
  EXPECT_EQ(json.size(), 42U);

  EXPECT_THAT(readWithPython(posted),
              ElementsAre("invitation-request application/json 42 " + hex(json + "\r\n"),
                          "invitation-data application/octet-stream 14 " + hex(kBinary)));
}

TEST_F(SessionRequestsTest, AnInvitationLeavesOutWhatIsEmpty) {
  auto request = aboutSession<SessionSendInvitationRequest>();
  request.recipientsEditable = true;
  request.attachment = kBinary.data();
  EXPECT_THAT(send(sessionSendInvitation, request).body,
              EndsWith("Content-Length:9\r\n\r\n{\"to\":[]}\r\n\r\n"
                       "--7341db8eb3e39bdb87a19a069106223c--"));
}

// --- Image files ---

TEST_F(SessionRequestsTest, ImageFiles) {
  const std::string largest = std::string(kJpeg) + std::string(163840 - kJpeg.size(), 'i');
  const TemporaryFile atLimit(largest);
  const TemporaryFile overLimit(largest + "i");
  const std::pair<std::string, int32_t> cases[] = {
      {atLimit.path(), kOk},
      {overLimit.path(), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE_TOO_LARGE},
      {atLimit.path() + ".missing", kernel::kErrorNotFound},
      {"/dev",
       QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE},  // a small folder: not even root can read it
  };
  for (const auto& [path, result] : cases) {
    SCOPED_TRACE(path);
    SessionCreateRequest create = creation();
    SessionUpdateRequest update = updateOf(UpdateType::kSessionImage);
    create.sessionImage = update.sessionImage = imageAt(path);
    EXPECT_EQ(run(sessionCreate, create), result);
    EXPECT_EQ(run(sessionUpdate, update), result);
    const std::vector<host::WebRequest> requests = host::takeWebRequests();
    ASSERT_EQ(requests.size(), result == kOk ? 2U : 0U);
    if (result == kOk) {
      EXPECT_TRUE(partsOf(requests[0]).at("session-image") == largest);
      EXPECT_TRUE(requests[1].body == largest);
    }
  }

  SessionCreateRequest create = creation();
  create.sessionImage = imageAt(atLimit.path());
  const host::CallFault cannotOpen("kernel::openFile", kernel::kErrorAccess);
  EXPECT_EQ(run(sessionCreate, create), QEV_TOOLKIT_ZUL_V2_ERROR_INVALID_IMAGE);
}

TEST_F(SessionRequestsTest, ImageBytesWinOverAPath) {
  const host::CallLog fileCalls("kernel::getFileStatus");
  SessionCreateRequest request = creation();
  copyText(request.sessionImage.path, "missing.jpg");
  EXPECT_EQ(partsOf(send(sessionCreate, request)).at("session-image"), kJpeg);
  EXPECT_THAT(fileCalls.calls(), IsEmpty());
}

// --- The dialog ---

TEST_F(SessionRequestsTest, TheDialogGetsTheInvitationInsteadOfTheServer) {
  using invitation_dialog::Mode;
  using invitation_dialog::RecipientsMode;
  host::invitationDialog().finishWhenOpened(7);
  SessionSendInvitationRequest request = invitationTo(1111);
  copyText(request.message, "Come");
  request.recipientsToAdd = 5;
  request.enableDialog = true;
  EXPECT_EQ(run(sessionSendInvitation, request), 7);
  EXPECT_EQ(host::invitationDialog().lastOpened(),
            (host::InvitationPage{
                Mode::kSend, kUser, "Come", "session-1", RecipientsMode::kFixed, {1111}}));

  request.recipientsEditable = true;
  EXPECT_EQ(run(sessionSendInvitation, request), 7);
  EXPECT_EQ(host::invitationDialog().lastOpened(),
            (host::InvitationPage{
                Mode::kSend, kUser, "Come", "session-1", RecipientsMode::kEditable, {}, 5}));
  EXPECT_THAT(host::takeWebRequests(), IsEmpty());
}

TEST_F(SessionRequestsTest, TheReceivedPageOpensWithoutASignInCheck) {
  SessionDisplayReceivedInvitationsDialogRequest request;
  request.userId = 999;
  const int32_t id = sessionDisplayReceivedInvitationsDialog(asynchronous(request), &done_);
  EXPECT_EQ(events_.waitFor(RequestType::kNotificationDialogOpened).requestId, id);
  EXPECT_EQ(host::invitationDialog().lastOpened(),
            (host::InvitationPage{invitation_dialog::Mode::kReceived, 999}));
  ASSERT_TRUE(host::invitationDialog().finish(1));
  events_.waitForEnd(id);
  EXPECT_EQ(done_.getReturnCode(), 1);
  EXPECT_THAT(events_.takeTypes(), ElementsAre(RequestType::kNotificationDialogClosed));
}

}  // namespace
}  // namespace qev::toolkit::zul::test
