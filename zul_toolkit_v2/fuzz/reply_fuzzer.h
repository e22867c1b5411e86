// Feeds what a server could send, replies and push events, through the public entry functions.
//
// A service joins with files in its own fuzz/ folder, which the build finds by itself:
//
//   *.cpp      const bool added = fuzz::addRequest(presenceGetPresence, [](auto& request) {
//                request.targetAccountId = 7;
//              });
//   seeds/*    inputs to start from
//   keys.dict  the keys and texts that its readers look for, as a libFuzzer dictionary
//
// An input's first line is the number of a request type. The rest is the reply, or several replies
// with form feeds in between, of which the last repeats. One that starts with '!' is an error
// reply.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <type_traits>

#include "qev/host/users.h"
#include "qev/toolkit/core.h"

namespace qev::toolkit::zul::fuzz {

// Requests are synchronous and for this user, unless they say otherwise.
inline constexpr int32_t kUser = 100;
inline const host::Account kAccount = {.accountId = 1001, .onlineId = "alice"};

// Runs while the server answers every request from the input. `text` is all that follows its first
// line. Afterwards the fuzzer checks that no memory or handle is left.
using Scenario = std::function<void(const std::string& text)>;

// A type may have several scenarios, which all run. Returns true, to initialise a static.
bool addScenario(RequestType type, Scenario scenario);

// Makes the request and copies its response, which walks all that the payload owns.
template <class R, class T>
void runRequest(int32_t (*entry)(const R&, Response<T>*), const R& request) {
  Response<T> response;
  entry(request, &response);
  if (response.getState() != ResponseState::kCompleted) {
    std::abort();  // the entry refused the request, so nothing would be fuzzed
  }
  Response<T> copy;
  copy.copyFrom(response);
}

// `prepare` fills in what the entry function requires.
template <class R, class T>
bool addRequest(
    int32_t (*entry)(const R&, Response<T>*),
    std::type_identity_t<std::function<void(R&)>> prepare = [](R&) {}) {
  return addScenario(R::kRequestType, [entry, prepare](const std::string&) {
    R request;
    prepare(request);
    runRequest(entry, request);
  });
}

}  // namespace qev::toolkit::zul::fuzz
