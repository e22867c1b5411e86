// The services of the core's own tests: they run whatever a test hands them, on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "core/request_message.h"
#include "core/submit.h"
#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

inline constexpr uint16_t kScriptedModule = 900;

struct Numbers : Payload<Numbers> {
  OwnedArray<int32_t> values;
  int32_t total = -1;
};

using Script = std::function<int32_t(Numbers& payload, RequestMessage& message)>;

template <RequestType kType>
struct ScriptRequestOf : Request<kType> {
  const Script* script = nullptr;  // null to do nothing
  const int32_t* inputs = nullptr;
  uint64_t numInputs = 0;
  const char* text = nullptr;
};

// The tables have a scripted service for each of these two.
using ScriptRequest = ScriptRequestOf<RequestType::kRankingSetScore>;
using OtherScriptRequest = ScriptRequestOf<RequestType::kAuthGetAuthCode>;

template <RequestType kType>
int32_t submitScript(const ScriptRequestOf<kType>& request, Response<Numbers>* response,
                     Priority priority = Priority::kNormal) {
  const auto copyBuffers = [](ScriptRequestOf<kType>& copy, RequestBuffers& buffers) {
    buffers.copy(copy.inputs, copy.numInputs);
    buffers.copyText(copy.text);
  };
  return submit(request, response, {.copyBuffers = copyBuffers, .priority = priority});
}

// Notifications that own memory of the game's, as a room's do. A RoomMessage with a negative code
// is dropped, and one with a positive code becomes a RoomChange with that many members.
struct RoomChange : Notification<RoomChange, RequestType::kNotificationRefreshRoom> {
  OwnedArray<int32_t> members;
  int32_t userId = kNoUser;
};

struct RoomMessage : Notification<RoomMessage, RequestType::kNotificationNewRoomMessage> {
  int32_t code = 0;
};

int32_t queueRoomChange(int32_t userId, uint64_t numMembers);

class CoreTest : public ToolkitTest {
 protected:
  CoreTest();

  void TearDown() override;

  // Runs the script as a synchronous request into response_.
  int32_t run(const Script& script, int32_t userId = kUser);

  // Queues the script as an asynchronous request with a response of its own, and returns the id.
  int32_t queue(Script script = nullptr, Priority priority = Priority::kNormal);
  Response<Numbers>& lastResponse() { return *responses_.back(); }

  // Keeps the main thread inside a request, so that what follows stays queued. Returns its id.
  int32_t blockMainThread();
  void releaseMainThread();

  // What the services were told since the last call: "ranking initialize", "auth remove 100 1".
  static std::vector<std::string> takeServiceCalls();

  // Set it before the abort that it is to serve.
  static inline std::function<void(int64_t handle, RequestType type)> abortHook;

  Response<Numbers> response_;

 private:
  template <class R>
  friend class ScriptedService;

  std::vector<std::unique_ptr<Script>> scripts_;
  std::vector<std::unique_ptr<Response<Numbers>>> responses_;
  std::unique_ptr<std::promise<void>> release_;
};

}  // namespace qev::toolkit::zul::test
