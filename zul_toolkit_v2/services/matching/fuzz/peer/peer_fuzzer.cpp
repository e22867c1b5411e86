// Plays a hostile player on another console, who owns a room and writes whatever the input says,
// while the local user searches, joins, reads and writes. The user must always be able to leave,
// every text must be terminated, and nothing may leak.
#include <fuzzer/FuzzedDataProvider.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>

#include "qev/host/online.h"
#include "qev/toolkit/core.h"
#include "qev/toolkit/matching.h"

namespace qev::toolkit::zul {
namespace {

constexpr int32_t kUser = 100;
// Bounds the work for one input, however long it is.
constexpr int kMaxSteps = 24;
constexpr size_t kMaxValueSize = 1100;
// Total size, marker included, to which sendUpdate can cut or pad a message.
constexpr size_t kRoomUpdateSize = 708;
// Prefix that sendUpdate puts before its data, to set these messages apart from the plain ones of
// sendMessage.
constexpr std::string_view kMarker = "--7341db8eb3e39bdb87a19a069106223c";
const host::Account kPeer = {.accountId = 2001, .onlineId = "mallory"};

// The attributes that the local user's toolkit is configured with, once per process. The write
// step refers to "map" by name, so that entry has to stay.
constexpr MatchingAttributeDefinition kDefinitions[] = {
    {"mode", AttributeType::kInteger, AttributeScope::kRoom, AttributeVisibility::kSearch},
    {"tags", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kSearch, 64},
    {"map", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kExternal, 192},
    {"rules", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kExternal, 256},
    {"state", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kInternal, 192},
    {"log", AttributeType::kBinary, AttributeScope::kRoom, AttributeVisibility::kInternal, 256},
    {"nick", AttributeType::kBinary, AttributeScope::kMember, {}, 64},
};

// Blocks that the toolkit holds from the game's allocator. It is atomic because the allocator may
// be called on more than one thread.
std::atomic<int> liveGameBlocks = 0;
// Points into the join response on the stack of Visit::play, so it is good only while that
// function runs.
MatchingRoom* keptRoom = nullptr;  // the toolkit's main thread's while the peer acts

// Aborting makes libFuzzer report the input as a crash and save it. Unlike assert, this also works
// in builds that define NDEBUG.
void expect(bool condition, const char* complaint) {
  if (!condition) {
    std::fprintf(stderr, "%s\n", complaint);
    std::abort();
  }
}

void expectTerminatedTexts(const MatchingRoom& room) {
  // memchr is limited to the size of each field, so a missing terminator is found without reading
  // past the field.
  expect(std::memchr(room.roomName, 0, sizeof(room.roomName)) != nullptr &&
             std::memchr(room.sessionId, 0, sizeof(room.sessionId)) != nullptr,
         "a text has no terminator");
}

void onEvent(const CallbackEvent* event) {
  if (event->functionType == RequestType::kNotificationRefreshRoom) {
    // Applies the refresh to the room from the join, as a game would, so data from the peer also
    // runs through matchingApplyRoomRefresh.
    matchingApplyRoomRefresh(static_cast<Response<RefreshRoom>*>(event->response)->get(), keptRoom);
  } else if (event->functionType == RequestType::kNotificationNewRoomMessage) {
    const auto& message = *static_cast<Response<NewRoomMessage>*>(event->response)->get();
    expect(message.size <= sizeof(message.data), "a message is larger than its field");
  }
}

template <class R, class T>
int32_t run(int32_t (*entry)(const R&, Response<T>*), const R& request) {
  // The response ends with this call, so only the result code is left for the caller and no
  // payload stays behind to upset the memory count.
  Response<T> response;
  return entry(request, &response);
}

// Between two requests one waiting notification passes, which frees its record.
auto settledUsage() {
  Core::TerminateServiceRequest nothing;
  nothing.targetServiceType = ServiceType::kSession;
  MemoryPoolStats stats;
  uint64_t previous = 0;
  // Repeats until a round leaves the library's usage unchanged, which means that no waiting
  // notification was freed in it. With readings of 900, 700 and 700 the loop ends after the third
  // round and 700 is returned.
  do {
    previous = stats.library.currentInUseSize;
    run(coreTerminateService, nothing);
    run(coreTerminateService, nothing);
    Core::getMemoryPoolStats(&stats);
  } while (stats.library.currentInUseSize != previous);
  return std::tuple(previous, liveGameBlocks.load());
}

auto startToolkit() {
  host::addSignedInUser(kUser, {.accountId = 1001, .onlineId = "alice"});
  InitParams params;
  params.callbackInfo.callback = onEvent;
  // Synchronous requests let the steps use a result as soon as the entry function returns.
  params.requestDefaults = {.userId = kUser, .async = false};
  params.allocator.allocate = [](size_t size) {
    ++liveGameBlocks;
    return std::malloc(size);
  };
  params.allocator.deallocate = [](void* block) {
    --liveGameBlocks;
    std::free(block);
  };
  expect(Core::initialize(params) == kOk, "the toolkit does not start");
  // The toolkit is started once and shared by all inputs, so it is stopped only when the process
  // exits.
  std::atexit([] { Core::terminate(); });
  MatchingSetInitConfigurationRequest configuration;
  configuration.definitions = kDefinitions;
  configuration.numDefinitions = std::size(kDefinitions);
  expect(run(matchingSetInitConfiguration, configuration) == kOk, "the configuration is refused");
  // Measured after the configuration is set, so the memory it takes belongs to the idle level and
  // is not reported as a leak.
  return settledUsage();
}

// One input played as one stay in a room. Every choice is drawn from input_, so the same bytes
// lead to the same choices; adding or reordering a draw changes what saved inputs mean.
class Visit {
 public:
  Visit(const uint8_t* data, size_t size) : input_(data, size) {}

  void play() {
    roomId_ = host::peerCreateRoom(kPeer, {.binaries = values()});
    host::peerSetMemberData(roomId_, host::kCreatorId, value());
    host::peerSetUserInfo(kPeer, value());
    search();
    Response<MatchingRoom> joined;
    // Any result that is not negative counts as joined: the room can be entered without its
    // session, which gives kRoomHasNoSession or kRoomSessionNotJoined.
    expect(matchingJoinRoom(about<MatchingJoinRoomRequest>(), &joined) >= 0, "the join failed");
    // Set before the first step, because the events that the peer's actions cause are applied to
    // this room.
    keptRoom = joined.get();
    // Stops early once the input is used up, as further draws would only repeat the same default
    // choices.
    for (int step = 0; step < kMaxSteps && input_.remaining_bytes() != 0; ++step) {
      const auto action = input_.PickValueInArray(
          {&Visit::changeRoom, &Visit::addMember, &Visit::changeMember, &Visit::sendMessage,
           &Visit::sendUpdate, &Visit::read, &Visit::write});
      (this->*action)();
    }
    expect(run(matchingLeaveRoom, about<MatchingLeaveRoomRequest>()) == kOk, "the user is trapped");
    // Lets the waiting notifications through while `joined` still exists. They may write to
    // keptRoom, so this must come before the texts are checked and before the function returns.
    settledUsage();
    expectTerminatedTexts(*keptRoom);
  }

 private:
  template <class R>
  R about() const {
    R request;
    request.roomId = roomId_;
    return request;
  }

  // Of any size, however short the input.
  host::AttributeValue value() {
    const std::string start = input_.ConsumeRandomLengthString();
    host::AttributeValue bytes(start.begin(), start.end());
    const uint8_t filler = input_.ConsumeIntegral<uint8_t>();
    // Resizing either cuts the start or pads it with the filler. A start of 3 bytes with a size of
    // 10 gets 7 filler bytes, and with a size of 2 loses its last byte. A few input bytes can thus
    // give a value of up to 1100.
    bytes.resize(input_.ConsumeIntegralInRange<size_t>(0, kMaxValueSize), filler);
    return bytes;
  }

  host::AttributeValues values() {
    host::AttributeValues some;
    // Walks the IDs as consecutive numbers, both ends included. An ID whose draw is false is left
    // out of the map, which differs from an empty value.
    for (uint16_t id = matching::kSearchBinary; id <= matching::kInternal2; ++id) {
      if (input_.ConsumeBool()) {
        some[id] = value();
      }
    }
    return some;
  }

  // --- The peer ---

  void changeRoom() {
    // A braced list is evaluated from left to right, so the draws happen in a fixed order.
    host::peerChangeRoom(roomId_, {.binaries = values(),
                                   .flagFilter = input_.ConsumeIntegral<uint32_t>(),
                                   .flags = input_.ConsumeIntegral<uint32_t>(),
                                   .reservedSlotMask = input_.ConsumeIntegral<uint64_t>()});
  }

  void addMember() {
    const uint16_t memberId =
        host::peerJoin(roomId_,
                       {.account = {2002, input_.ConsumeRandomLengthString(20)},
                        .attributes = {{matching::kMemberInternal, value()}}},
                       {.length = input_.ConsumeIntegral<uint8_t>()});
    // Leaving right after joining gives the local user two membership events in quick succession.
    if (input_.ConsumeBool()) {
      host::peerLeave(roomId_, memberId);
    }
  }

  void changeMember() {
    // The member ID is 1 or 2, whichever members the room has at that moment.
    host::peerSetMemberData(roomId_, input_.ConsumeIntegralInRange<uint16_t>(1, 2), value());
  }

  void sendMessage() {
    host::peerSendMessage(roomId_, host::kCreatorId, value(), input_.ConsumeBool());
  }

  void sendUpdate() {
    host::AttributeValue data = value();
    data.insert(data.begin(), kMarker.begin(), kMarker.end());
    if (input_.ConsumeBool()) {
      // Gives the message the exact update size in about half of the cases: longer data is cut and
      // shorter data is padded with zero bytes. The marker stays whole, since it is at the front
      // and much shorter than 708 bytes.
      data.resize(kRoomUpdateSize);
    }
    host::peerSendMessage(roomId_, host::kCreatorId, data);
  }

  // --- The local user ---

  void search() {
    MatchingSearchRoomsRequest request;
    if (input_.ConsumeBool()) {
      request.scope = MatchingSearchRoomsRequest::Scope::kUsers;
      // May point straight at kPeer, which outlives the request.
      request.users = &kPeer.accountId;
      request.numUsers = 1;
    }
    Response<MatchingRooms> found;
    expect(matchingSearchRooms(request, &found) == kOk, "the search failed");
    std::ranges::for_each(found.get()->rooms, expectTerminatedTexts);
  }

  void read() {
    auto request = about<MatchingGetAttributesRequest>();
    request.scope = input_.ConsumeBool() ? AttributeScope::kRoom : AttributeScope::kMember;
    // The target can be a member who is not there, so the result of the read is not checked.
    request.target = input_.ConsumeIntegralInRange(1, 3);
    run(matchingGetAttributes, request);
  }

  void write() {
    const MatchingAttribute map{{"map"}};
    auto request = about<MatchingSetRoomInfoRequest>();
    request.roomInfoType =
        MatchingSetRoomInfoRequest::RoomInfoType{input_.ConsumeIntegralInRange(2U, 4U)};
    // All three parts are filled whatever the type is, because the entry function's copy keeps
    // only the part that roomInfoType names.
    request.externalInfo = {&map, 1};
    request.internalInfo.platformFlag30 = TriState::kYes;
    request.sessionInfo.sessionPublic = TriState::kYes;
    run(matchingSetRoomInfo, request);
  }

  FuzzedDataProvider input_;
  uint64_t roomId_ = 0;
};

void fuzz(const uint8_t* data, size_t size) {
  // Being static, this starts the toolkit on the first input only and keeps that idle level for
  // all later ones.
  static const auto idle = startToolkit();
  host::resetOnline();
  // The user is added again for every input, after the reset of the simulated online state.
  host::addSignedInUser(kUser, {.accountId = 1001, .onlineId = "alice"});
  // About half of the sessions that the peer names exist.
  const host::WebRoute sessions = [](const host::WebRequest& request) {
    // The length of the path decides, so one session gets the same answer each time: an even
    // length gives 204 and an odd one 404.
    return host::WebReply{.status = request.path.size() % 2 == 0 ? 204 : 404};
  };
  using enum web_api::Method;
  for (const web_api::Method method : {kPost, kPut, kDelete}) {
    host::addRoute(method, "/v1/sessions/", sessions);
  }
  Visit(data, size).play();
  // The visit and its responses are gone by now, so whatever exceeds the idle level was left
  // behind by the toolkit.
  expect(settledUsage() == idle, "memory was leaked");
}

}  // namespace
}  // namespace qev::toolkit::zul

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qev::toolkit::zul::fuzz(data, size);
  return 0;
}
