// Empty asynchronous requests from submission to callback, against the least that hands work to
// another thread. Both sides submit a batch and wait for its last callback.
#include <array>
#include <cstdlib>
#include <memory>

#include "comparison.h"
#include "core/benchmarks/hand_over.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul {
namespace {

void toolkitRequests(benchmark::State& state) {
  InitParams params;
  params.callbackInfo.callback = [](const CallbackEvent*) { countCompletion(); };
  params.allocator = {std::malloc, std::free};
  params.requestDefaults.userId = 1;
  if (Core::initialize(params) < 0) {
    std::abort();
  }
  // Terminating a service that does not exist is a request with nothing to do.
  Core::TerminateServiceRequest request;
  request.targetServiceType = ServiceType::kMessaging;
  const auto responses = std::make_unique<std::array<Response<Empty>, kBatchSize>>();
  runBatches(state, [&](int index) {
    if (coreTerminateService(request, &(*responses)[index]) < 0) {
      std::abort();
    }
  });
  Core::terminate();
}

void bareQueue(benchmark::State& state) {
  BareQueue<int> queue([](const int&) { countCompletion(); });
  runBatches(state, [&](int index) { queue.push(index); });
}

const bool registered =
    bench::compare("toolkit/async-vs-bare-queue", 0.5, toolkitRequests, bareQueue);

}  // namespace
}  // namespace qev::toolkit::zul
