// Full-size room messages from the platform's callback to the game's, against a bare queue that
// carries the same bytes.
#include <array>
#include <cstdlib>

#include "comparison.h"
#include "core/benchmarks/hand_over.h"
#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/matching.h"

namespace qev::toolkit::zul {
namespace {

using MessageData = std::array<uint8_t, kMaxRoomMessageSize>;

constexpr int32_t kUser = 1;
constexpr MessageData kData = {1, 2, 3};

void receive(const uint8_t* data) {
  benchmark::DoNotOptimize(data[kMaxRoomMessageSize - 1]);
  countCompletion();
}

void require(int32_t result) {
  if (result < 0) {
    std::abort();
  }
}

void startInRoom(Response<MatchingRoom>& room) {
  host::addSignedInUser(kUser, {.accountId = 1001, .onlineId = "alice"});
  InitParams params;
  params.callbackInfo.callback = [](const CallbackEvent* event) {
    const auto* message = static_cast<Response<NewRoomMessage>*>(event->response)->get();
    if (message == nullptr) {
      std::abort();  // a response without its message is a fault
    }
    receive(message->data);
  };
  params.allocator = {std::malloc, std::free};
  params.requestDefaults = {.userId = kUser, .async = false};
  require(Core::initialize(params));

  Response<Empty> configured;
  require(matchingSetInitConfiguration(MatchingSetInitConfigurationRequest(), &configured));
  MatchingCreateRoomRequest creation;
  creation.maxMembers = 2;
  creation.ignoreBlockedUsers = true;
  require(matchingCreateRoom(creation, &room));
}

void toolkitMessages(benchmark::State& state) {
  Response<MatchingRoom> response;
  startInRoom(response);
  const MatchingRoom& room = *response.get();
  const matching::Message message{.data = kData};
  runBatches(state, [&](int) {
    host::raiseRoomMessage(room.contextId, room.roomId, host::kCreatorId,
                           matching::MessageEvent::kBinary, &message);
  });
  Core::terminate();
}

void bareQueue(benchmark::State& state) {
  BareQueue<MessageData> queue([](const MessageData& data) { receive(data.data()); });
  runBatches(state, [&](int) { queue.push(kData); });
}

const bool registered =
    bench::compare("toolkit/room-message-vs-bare-queue", 0.3, toolkitMessages, bareQueue);

}  // namespace
}  // namespace qev::toolkit::zul
