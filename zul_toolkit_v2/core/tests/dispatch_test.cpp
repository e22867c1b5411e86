// The main thread: its services, the order of its work and the callbacks.
#include "core/service.h"
#include "core/tests/scripted_service.h"

namespace qev::toolkit::zul::test {
namespace {

using ::testing::_;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

using DispatchTest = CoreTest;

TEST_F(DispatchTest, AServiceLivesFromItsFirstRequestUntilItIsTerminated) {
  // Nothing has used the ranking service yet. Terminating it succeeds and reaches no service, as
  // the list of calls below shows.
  EXPECT_EQ(terminateService(ServiceType::kRanking), kOk);
  EXPECT_EQ(run(nullptr), kOk);
  EXPECT_EQ(run(nullptr), kOk);
  EXPECT_THAT(takeServiceCalls(), ElementsAre("ranking initialize"));
  // Two requests have run, but the module was loaded once, with the service.
  EXPECT_EQ(host::moduleLoadCount(kScriptedModule), 1);

  EXPECT_EQ(terminateService(ServiceType::kRanking), kOk);
  EXPECT_EQ(host::moduleLoadCount(kScriptedModule), 0);
  EXPECT_EQ(run(nullptr), kOk);
  EXPECT_THAT(takeServiceCalls(), ElementsAre("ranking terminate", "ranking initialize"));

  for (const uint32_t target : {0, 4, 10, 22, 40}) {
    EXPECT_EQ(terminateService(ServiceType{target}), kIncorrectArguments);
  }
  const host::CallFault fault("sysmodule::unloadModule", kInjectedError);
  EXPECT_EQ(terminateService(ServiceType::kRanking), kInjectedError);
  // Makes up for the unload that was made to fail above.
  sysmodule::unloadModule(kScriptedModule);
}

TEST_F(DispatchTest, AServiceThatFailedToInitializeStaysRegistered) {
  // Brings up the auth service first. It uses the same module, which matters for the load count at
  // the end.
  ASSERT_EQ(submitScript(OtherScriptRequest(), &response_), kOk);
  {
    const host::CallFault fault("sysmodule::loadModule", kInjectedError);
    EXPECT_EQ(run(nullptr), kInjectedError);
  }
  EXPECT_EQ(run(nullptr), kOk);
  // Ranking appears once: the failed load stopped the first attempt before initialize, and the
  // next request tried again.
  EXPECT_THAT(takeServiceCalls(), ElementsAre("auth initialize", "ranking initialize"));

  // It does not take the other service's module down with it.
  EXPECT_EQ(terminateService(ServiceType::kRanking), kOk);
  EXPECT_EQ(host::moduleLoadCount(kScriptedModule), 1);
}

TEST_F(DispatchTest, AServiceRunsAnothersRequestInsideItsOwn) {
  const Script fill = [](Numbers& payload, RequestMessage&) { return payload.values.allocate(2); };
  const Script outer = [&](Numbers& payload, RequestMessage&) {
    ServiceBase* other = nullptr;
    RETURN_IF_FAILED(Main::getInstance().getService(ServiceType::kAuth, &other));
    OtherScriptRequest request;
    request.script = &fill;
    Response<Numbers> response;
    // Built on the stack and never queued. processRequest runs it to its end before returning, so
    // the locals live long enough.
    RequestMessage inner{&request, &response};
    RETURN_IF_FAILED(other->processRequest(&inner));
    payload.total = static_cast<int32_t>(response.get()->values.size());

    request.setFunctionType(RequestType::kAuthGetIdToken);  // which no handler takes
    return other->processRequest(&inner);
  };
  // The outer request returns the result of the second inner call, which was refused. The total of
  // 2 stored before that stays in its payload.
  EXPECT_EQ(run(outer), kIncorrectArguments);
  EXPECT_EQ(response_.get()->total, 2);

  constexpr int32_t kNotMainThread = 0x8055b405;
  ServiceBase* service = nullptr;
  RequestMessage message;
  // These calls come from the test's own thread and are refused there; the script above made the
  // same getService call on the main thread.
  EXPECT_EQ(Main::getInstance().getService(ServiceType::kAuth, &service), kNotMainThread);
  EXPECT_EQ(Main::getInstance().notifyDialogOpened(&message), kNotMainThread);
}

TEST_F(DispatchTest, UrgentAndNormalRequestsAlternate) {
  // All five requests must be queued before the first is taken, or the order would depend on
  // timing.
  const int32_t first = blockMainThread();
  const int32_t normal[] = {queue(), queue()};
  const int32_t urgent[] = {queue(nullptr, Priority::kUrgent), queue(nullptr, Priority::kUrgent),
                            queue(nullptr, Priority::kUrgent)};
  releaseMainThread();
  settle();

  std::vector<int32_t> order;
  for (const Event& event : events_.takeAll()) {
    order.push_back(event.requestId);
  }
  // After the blocker an urgent request goes first, then the two kinds take turns. With three
  // urgent and two normal requests, the last urgent one follows directly once no normal one is
  // left.
  EXPECT_THAT(order, ElementsAre(first, urgent[0], normal[0], urgent[1], normal[1], urgent[2]));
}

TEST_F(DispatchTest, OnlyAnAsynchronousRequestReachesTheCallbacks) {
  // run() submits synchronously, so the caller gets the result directly and no event is sent.
  EXPECT_EQ(run(nullptr), kOk);
  EXPECT_THAT(events_.takeAll(), IsEmpty());

  auto request = asynchronous(ScriptRequest());
  request.userId = 7;
  const int32_t requestId = submitScript(request, &response_);
  EXPECT_THAT(
      events_.waitForEnd(requestId),
      FieldsAre(ServiceType::kRanking, RequestType::kRankingSetScore, requestId, 7, &response_, _));
  EXPECT_FALSE(response_.isLocked());
}

TEST_F(DispatchTest, ASynchronousRequestsCopyIsGoneWhenItReturns) {
  // The first run creates the service, so its memory is already counted in `before`.
  ASSERT_EQ(run(nullptr), kOk);
  const uint64_t before = usage().libraryBytes;
  for (int round = 0; round < 50; ++round) {
    MemoryPoolStats stats;
    ASSERT_EQ(run(nullptr), kOk);
    ASSERT_EQ(Core::getMemoryPoolStats(&stats), kOk);
    // Read straight after the return, without settling. submitCopy returns once it sees the
    // response unlocked, so the copy must have been freed before that.
    ASSERT_EQ(stats.library.currentInUseSize, before);
  }
}

TEST_F(DispatchTest, CallbacksRunInTheOrderOfTheirRegistration) {
  // Static because a callback is a plain function pointer, so the lambda cannot capture.
  static std::string heard;
  const auto hear = [](const CallbackEvent* event) {
    heard += *static_cast<char*>(event->userData);
  };
  char letters[] = "abcdefgh";
  // Seven fit beside the callback that initialisation requires. The next one, with "h", is
  // refused.
  for (int index = 0; index < 7; ++index) {
    ASSERT_EQ(Core::registerCallback({&letters[index], hear}), kOk);
  }
  EXPECT_EQ(Core::registerCallback({&letters[7], hear}),
            QEV_TOOLKIT_ZUL_V2_ERROR_MAX_NUM_CALLBACKS_REACHED);
  EXPECT_EQ(Core::registerCallback({}), kIncorrectArguments);
  EXPECT_EQ(Core::unregisterCallback({}), kIncorrectArguments);
  EXPECT_EQ(Core::unregisterCallback({nullptr, [](const CallbackEvent*) {}}),
            QEV_TOOLKIT_ZUL_V2_ERROR_CALLBACK_NOT_REGISTERED);
  // Only the function is compared, not the user data: this names "d", yet the oldest registration
  // of `hear` goes.
  EXPECT_EQ(Core::unregisterCallback({&letters[3], hear}), kOk);  // removes the first, "a"

  heard.clear();
  queue();
  settle();
  EXPECT_EQ(heard, "bcdefg");

  // A restart forgets the callbacks registered after initialisation, so `hear` is unknown
  // afterwards.
  stop();
  start();
  EXPECT_EQ(Core::unregisterCallback({nullptr, hear}),
            QEV_TOOLKIT_ZUL_V2_ERROR_CALLBACK_NOT_REGISTERED);
}

TEST_F(DispatchTest, EvenASynchronousRequestReportsItsDialog) {
  // Filled in by the script, because a synchronous submission returns the result and not the id.
  int32_t requestId = 0;
  const Script showDialog = [&](Numbers&, RequestMessage& message) {
    requestId = static_cast<int32_t>(message.status.getRequestId());
    RETURN_IF_FAILED(Main::getInstance().notifyDialogOpened(&message));
    message.status.setHandle(1);
    RETURN_IF_FAILED(Main::getInstance().notifyDialogClosed(&message));
    // The handle was set to 1 between the two calls, so 0 here shows that closing the dialog
    // cleared it.
    return require(message.status.getHandle() == 0);
  };
  EXPECT_EQ(run(showDialog, 7), kOk);
  const auto dialogEvent = [&](RequestType type) {
    return FieldsAre(ServiceType::kNotification, type, requestId, 7, ::testing::NotNull(), _);
  };
  EXPECT_THAT(events_.takeAll(), ElementsAre(dialogEvent(RequestType::kNotificationDialogOpened),
                                             dialogEvent(RequestType::kNotificationDialogClosed)));
}

TEST_F(DispatchTest, ACopyOfANotificationEventOwnsItsResponse) {
  ASSERT_EQ(queueRoomChange(7, 3), kOk);
  CallbackEvent source = *events_.waitFor(RoomChange::kRequestType).copy;
  settle();
  CallbackEvent copy;
  copy = source;
  copy.copyFrom(copy);
  // Two copies, each with a block for its response and one for its members, make four. Copying the
  // event onto itself neither leaks nor frees one.
  EXPECT_EQ(liveGameBlocks(), 4U);

  const auto isCleared =
      FieldsAre(nullptr, nullptr, ServiceType::kInvalid, RequestType::kInvalid, 0xffffffff, -1);
  source.clear();
  EXPECT_THAT(source, isCleared);
  // The copy still has its user and all three members after the source was cleared, so they share
  // no memory.
  EXPECT_EQ(copy.userId, 7);
  EXPECT_EQ(static_cast<Response<RoomChange>*>(copy.response)->get()->members.size(), 3U);

  // When the clone of the response cannot be allocated, the whole copy is cleared instead of
  // keeping the other fields beside a null response.
  const host::CallFault fault(kGameAllocate, kInjectedError);
  EXPECT_THAT(CallbackEvent(copy), isCleared);
}

}  // namespace
}  // namespace qev::toolkit::zul::test
