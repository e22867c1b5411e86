#include "core/tests/scripted_service.h"

#include <utility>

#include "core/tables.h"
#include "qev/toolkit/friends.h"
#include "qev/toolkit/new_invitation.h"
#include "qev/toolkit/presence.h"

namespace qev::toolkit::zul::test {
namespace {

// Written on the main thread; the tests read it between requests.
std::vector<std::string> serviceCalls;

int32_t inspectRoomMessage(RequestMessage& message) {
  const int32_t code = message.requestAs<RoomMessage>().code;
  if (code <= 0) {
    return code;
  }
  deleteRequest(1, std::exchange(message.request, nullptr));
  RequestPtr<RoomChange> change = makeRequest<RoomChange>();
  RETURN_IF_FAILED(requireAllocated(change));
  RETURN_IF_FAILED(change->members.allocate(code));
  message.request = change.release();
  return kOk;
}

}  // namespace

template <class R>
class ScriptedService : public ModuleService {
 public:
  static constexpr ServiceType kServiceType = R::kServiceType;

  ScriptedService() : ModuleService(kScriptedModule) {}

  int32_t initialize() override {
    log("initialize");
    return ModuleService::initialize();
  }

  int32_t processRequest(RequestMessage* message) override {
    return dispatch(*this, *message, runScript);
  }

  int32_t terminate() override {
    log("terminate");
    return ModuleService::terminate();
  }

  int32_t onUserRemoved(int32_t userId, bool loggedOut) override {
    log("remove " + std::to_string(userId) + (loggedOut ? " logged out" : " signed out"));
    return kOk;
  }

  static int32_t abort(int64_t handle, RequestType type) {
    CoreTest::abortHook(handle, type);
    return kOk;
  }

 private:
  static int32_t runScript(const R& request, Numbers& payload, RequestMessage& message) {
    return request.script != nullptr && *request.script ? (*request.script)(payload, message) : kOk;
  }

  static void log(const std::string& call) {
    serviceCalls.push_back((kServiceType == ServiceType::kAuth ? "auth " : "ranking ") + call);
  }
};

int32_t queueRoomChange(int32_t userId, uint64_t numMembers) {
  return queueNotification<RoomChange>(Priority::kUrgent, [&](RoomChange& change) {
    change.userId = userId;
    return change.members.allocate(numMembers);
  });
}

CoreTest::CoreTest() {
  serviceCalls.clear();
  abortHook = [](int64_t handle, RequestType) { web_api::abortRequest(handle); };
}

void CoreTest::TearDown() {
  releaseMainThread();
  ToolkitTest::TearDown();
}

int32_t CoreTest::run(const Script& script, int32_t userId) {
  ScriptRequest request;
  request.userId = userId;
  request.script = &script;
  return submitScript(request, &response_);
}

int32_t CoreTest::queue(Script script, Priority priority) {
  auto request = asynchronous(ScriptRequest());
  request.script = scripts_.emplace_back(std::make_unique<Script>(std::move(script))).get();
  responses_.push_back(std::make_unique<Response<Numbers>>());
  return submitScript(request, &lastResponse(), priority);
}

int32_t CoreTest::blockMainThread() {
  release_ = std::make_unique<std::promise<void>>();
  const auto entered = std::make_shared<std::promise<void>>();
  std::future<void> hasEntered = entered->get_future();
  const int32_t requestId =
      queue([entered, released = release_->get_future().share()](Numbers&, RequestMessage&) {
        entered->set_value();
        released.wait();
        return kOk;
      });
  hasEntered.wait();
  return requestId;
}

void CoreTest::releaseMainThread() {
  if (release_ != nullptr) {
    std::exchange(release_, nullptr)->set_value();
  }
}

std::vector<std::string> CoreTest::takeServiceCalls() { return std::exchange(serviceCalls, {}); }

}  // namespace qev::toolkit::zul::test

namespace qev::toolkit::zul {

std::span<const ServiceTraits> serviceTable() {
  static constexpr ServiceTraits kRows[] = {
      serviceRow<test::ScriptedService<test::ScriptRequest>>(),
      serviceRow<test::ScriptedService<test::OtherScriptRequest>>(),
  };
  return kRows;
}

std::span<const NotificationTraits> notificationTable() {
  static constexpr NotificationTraits kRows[] = {
      notificationRow<test::RoomChange, &test::RoomChange::userId>(),
      notificationRow<test::RoomMessage>(test::inspectRoomMessage),
      notificationRow<UpdateFriendsList, &UpdateFriendsList::localUserId>(),
      notificationRow<NewInvitation, &NewInvitation::localUserId>(),
      notificationRow<UpdateFriendPresence, &UpdateFriendPresence::localUserId>(),
      notificationRow<UpdateBlockedUsersList, &UpdateBlockedUsersList::localUserId>(),
  };
  return kRows;
}

}  // namespace qev::toolkit::zul
