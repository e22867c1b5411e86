#include "fuzz/reply_fuzzer.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "qev/host/faults.h"
#include "qev/host/kernel.h"
#include "qev/host/online.h"

namespace qev::toolkit::zul::fuzz {
namespace {

// A reply can announce any count, and so ask for any amount of memory and any number of pages. A
// game's allocator runs out long before the machine does, and so does this one.
constexpr size_t kMaxGameBlockSize = size_t{4} << 20;
constexpr size_t kGameMemoryBytes = size_t{64} << 20;
constexpr size_t kMaxExchanges = 12;

// Each block is preceded by its size, so that a release can return it to the budget. The header
// keeps the block as aligned as malloc's, and stays poisoned while the block is the toolkit's, so
// that a write in front of the block is still caught.
constexpr size_t kBlockHeaderBytes = alignof(std::max_align_t);

std::atomic<int> liveGameBlocks = 0;
std::atomic<size_t> liveGameBytes = 0;

std::map<RequestType, std::vector<Scenario>>& scenarios() {
  static std::map<RequestType, std::vector<Scenario>> instance;
  return instance;
}

void expect(bool condition, const char* complaint) {
  if (!condition) {
    std::fprintf(stderr, "%s\n", complaint);
    std::abort();
  }
}

// Takes `size` from the budget unless that would overdraw it, also with other threads allocating.
bool reserve(size_t size) {
  size_t used = liveGameBytes.load();
  do {
    if (size > kGameMemoryBytes - used) {
      return false;
    }
  } while (!liveGameBytes.compare_exchange_weak(used, used + size));
  return true;
}

void* allocate(size_t size) {
  if (size > kMaxGameBlockSize || !reserve(size)) {
    return nullptr;
  }
  auto* const header = static_cast<std::byte*>(std::malloc(kBlockHeaderBytes + size));
  if (header == nullptr) {
    liveGameBytes -= size;
    return nullptr;
  }
  std::memcpy(header, &size, sizeof(size));
  ASAN_POISON_MEMORY_REGION(header, kBlockHeaderBytes);
  ++liveGameBlocks;
  return header + kBlockHeaderBytes;
}

// The toolkit releases only blocks that it has, never null.
void deallocate(void* block) {
  expect(block != nullptr, "the toolkit released a null block");
  std::byte* const header = static_cast<std::byte*>(block) - kBlockHeaderBytes;
  ASAN_UNPOISON_MEMORY_REGION(header, kBlockHeaderBytes);
  size_t size = 0;
  std::memcpy(&size, header, sizeof(size));
  liveGameBytes -= size;
  --liveGameBlocks;
  std::free(header);
}

void copyEvent(const CallbackEvent* event) { const CallbackEvent copy = *event; }

void terminateService(ServiceType type) {
  Core::TerminateServiceRequest request;
  request.targetServiceType = type;
  Response<Empty> response;
  coreTerminateService(request, &response);
}

auto usage() {
  MemoryPoolStats stats;
  expect(Core::getMemoryPoolStats(&stats) == kOk, "the pools cannot be measured");
  return std::tuple(stats.library.currentInUseSize, stats.json.currentInUseSize,
                    liveGameBlocks.load(), host::liveHandles());
}

// Returns the usage to which every input has to come back.
auto startToolkit() {
  static std::atomic<bool> signedIn = false;
  host::addSignedInUser(kUser, kAccount);
  InitParams params;
  params.allocator = {allocate, deallocate};
  params.requestDefaults = {.userId = kUser, .async = false};
  params.notificationOptions = {true, true, true, true, true};
  params.callbackInfo.callback = [](const CallbackEvent* event) {
    copyEvent(event);
    signedIn = true;
    signedIn.notify_all();
  };
  expect(Core::initialize(params) == kOk, "the toolkit does not start");

  // Signing in subscribes the user to push events.
  host::signIn(kUser);
  signedIn.wait(false);
  terminateService(ServiceType::kFriends);
  std::atexit([] { Core::terminate(); });
  return usage();
}

host::WebReply replyFrom(const std::string& text) {
  const bool isError = text.starts_with('!');
  const std::string body = text.substr(isError ? 1 : 0);
  return {.status = isError ? 429 : 200,
          .body = body,
          .headers = {{"Cache-Control", body}, {"X-RateLimit-Next-Available", body}}};
}

void serve(const std::string& text) {
  std::vector<std::string> replies;
  std::istringstream pieces(text + '\f');
  for (std::string reply; std::getline(pieces, reply, '\f');) {
    replies.push_back(reply);
  }
  const auto numExchanges = std::make_shared<size_t>(0);
  const host::WebRoute route = [replies, numExchanges](const host::WebRequest&) {
    const size_t index = (*numExchanges)++;
    return replyFrom(index < kMaxExchanges ? replies[std::min(index, replies.size() - 1)] : "!");
  };
  host::resetOnline();
  host::addSignedInUser(kUser, kAccount);
  using enum web_api::Method;
  for (const web_api::Method method : {kGet, kPost, kPut, kDelete}) {
    host::addRoute(method, "", route);
  }
}

// The next type that has a scenario, so that no input is wasted.
const auto& scenariosFor(const std::string& firstLine) {
  const auto found =
      scenarios().lower_bound(RequestType(std::strtoul(firstLine.c_str(), nullptr, 10)));
  return found != scenarios().end() ? *found : *scenarios().begin();
}

void run(const std::string& input) {
  static const auto idle = startToolkit();

  const size_t lineEnd = std::min(input.find('\n'), input.size());
  const std::string text = input.substr(std::min(lineEnd + 1, input.size()));
  const auto& [type, scenariosOfType] = scenariosFor(input.substr(0, lineEnd));
  const host::PrintCapture silence;
  for (const Scenario& scenario : scenariosOfType) {
    serve(text);
    scenario(text);
  }

  // Push events start the friends service, whatever their type.
  terminateService(serviceTypeOf(type));
  terminateService(ServiceType::kFriends);
  expect(usage() == idle, "memory or a handle was leaked");
}

}  // namespace

bool addScenario(RequestType type, Scenario scenario) {
  scenarios()[type].push_back(std::move(scenario));
  return true;
}

}  // namespace qev::toolkit::zul::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qev::toolkit::zul::fuzz::run({data, data + size});
  return 0;
}
