// The toolkit over real HTTP and HTTPS, against loopback_server.py.
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "qev/toolkit/presence.h"
#include "qev/toolkit/user_profile.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {
namespace {

// The accounts that the server knows.
enum Behaviour : uint64_t {
  // The same id as kAccount's, so kGood asks for the signed-in user's own profile. These values
  // travel in the request path, as in /v1/users/4/ for kStalled.
  kGood = 1001,
  kRateLimited = 2,
  kCut = 3,
  kStalled = 4,
  kRedirected = 5
};

// The server's process, with its standard input and output on one socket.
class LoopbackServer {
 public:
  explicit LoopbackServer(const char* certificateFolder = nullptr) {
    int ends[2] = {};
    // Close-on-exec keeps both original descriptors out of the server; the copies made by dup2
    // lose the flag, so it holds its end as standard input and output alone.
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    // Without a certificate folder the null ends the argument list early, and the server gets no
    // argument.
    const char* arguments[] = {"python3", LOOPBACK_SERVER, certificateFolder, nullptr};
    const int error = posix_spawnp(&process_, arguments[0], &actions, nullptr,
                                   const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy left open, readLine would block forever after the server's death instead of
    // seeing end of file.
    close(ends[1]);
    socket_ = ends[0];
    if (error != 0) {
      throw std::runtime_error("python3 cannot be started");
    }
    port_ = readLine();
  }

  ~LoopbackServer() {
    // The close has to come first: it ends the server's standard input, while waitpid blocks until
    // the process has exited.
    close(socket_);
    waitpid(process_, nullptr, 0);
  }

  std::string url(const std::string& schemeAndHost) const { return schemeAndHost + ":" + port_; }

  // Waits for it.
  std::string readLine() const {
    std::string line;
    // One byte at a time, so nothing past the newline is taken from the next call. End of file or
    // an error also ends the line, which may then be empty.
    for (char character = 0; read(socket_, &character, 1) == 1 && character != '\n';) {
      line += character;
    }
    return line;
  }

 private:
  pid_t process_ = 0;
  int socket_ = -1;
  std::string port_;
};

class LoopbackTest : public ToolkitTest {
 protected:
  LoopbackTest() { setenv("no_proxy", "*", /*overwrite=*/1); }

  static UserProfileGetZulProfilesRequest requestFor(Behaviour behaviour) {
    UserProfileGetZulProfilesRequest request;
    request.accountIds[0] = behaviour;
    request.numAccountIds = 1;
    return request;
  }

  int32_t ask(Behaviour behaviour) {
    return userProfileGetZulProfiles(requestFor(behaviour), &profiles_);
  }

  Response<UserProfiles> profiles_;
  Response<Empty> empty_;
};

class HttpTest : public LoopbackTest {
 protected:
  // server_ is built before this body runs, so its port is known, and SetUp starts the toolkit
  // later, with the address already set.
  HttpTest() { EXPECT_TRUE(host::useHttpServer(server_.url("http://127.0.0.1"))); }

  LoopbackServer server_;
};

TEST_F(HttpTest, RequestsAndRepliesCrossTheWireWhole) {
  ASSERT_EQ(ask(kGood), kOk);
  EXPECT_STREQ(profiles_.get()->profiles[0].user.onlineId, "wired");
  // The server reports a request as one line with fields split by bars. A GET leaves the last two,
  // content type and body, empty; the PUT below fills them.
  EXPECT_EQ(server_.readLine(), "GET|/v1/users/1001/profile|sdk:userProfile||");

  PresenceSetPresenceRequest request;
  request.gameStatus[0] = 's';
  ASSERT_EQ(presenceSetPresence(request, &empty_), kOk);
  EXPECT_EQ(server_.readLine(),
            "PUT|/v1/users/1001/presence/gameStatus|sdk:userProfile|"
            R"(application/json; charset=utf-8|{"gameStatus":"s"})");
}

TEST_F(HttpTest, AnErrorReplyBringsItsRateLimit) {
  host::setWallClock(std::chrono::seconds(1'000'000));
  EXPECT_EQ(ask(kRateLimited), web_api::serverError(429));
  const ServerError* error = profiles_.getServerError();
  ASSERT_NE(error, nullptr);
  EXPECT_STREQ(error->body, "slow down");
  EXPECT_EQ(error->statusCode, 429);
  EXPECT_EQ(error->retryAfter, 90U);
}

TEST_F(HttpTest, ACutReplyFailsAndARedirectIsNotFollowed) {
  EXPECT_EQ(ask(kCut), web_api::kErrorConnection);
  EXPECT_EQ(profiles_.get()->numProfiles(), 0U);
  // Getting the 302 itself as the result shows that the redirect's target was not asked.
  EXPECT_EQ(ask(kRedirected), web_api::serverError(302));
}

TEST_F(HttpTest, AnAbortEndsAStalledRequest) {
  const int32_t id = userProfileGetZulProfiles(asynchronous(requestFor(kStalled)), &profiles_);
  // Blocks until the server has the request, so the abort meets an exchange under way and not one
  // still queued.
  EXPECT_THAT(server_.readLine(), ::testing::StartsWith("GET|/v1/users/4/"));
  ASSERT_EQ(Core::abortRequest(id), kOk);
  events_.waitForEnd(id);
  EXPECT_EQ(profiles_.getReturnCode(), web_api::kErrorAborted);
  EXPECT_EQ(ask(kGood), kOk);
}

TEST_F(LoopbackTest, HttpsNeedsATrustedCertificateForTheRightHost) {
  // mkdtemp overwrites the six X in place, so the string has to be writable.
  std::string folder = ::testing::TempDir() + "loopback_XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const LoopbackServer server(folder.c_str());
  const std::string certificate = folder + "/certificate.pem";

  host::useHttpServer(server.url("https://127.0.0.1"));
  EXPECT_EQ(ask(kGood), web_api::kErrorConnection);
  host::useHttpServer(server.url("https://localhost"), certificate);
  EXPECT_EQ(ask(kGood), web_api::kErrorConnection);
  host::useHttpServer(server.url("https://127.0.0.1"), certificate);
  EXPECT_EQ(ask(kGood), kOk);
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
