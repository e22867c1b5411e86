// Requests made in one expression, and the other players of a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/toolkit_test.h"

namespace qev::toolkit::zul::test {

// A copy of the request with some fields replaced:
//
//   with(request, &Request::limit, 0, &Request::slotId, 3)
template <class R>
R with(R request) {
  return request;
}

template <class R, class Field, class Owner, class Value, class... More>
R with(R request, Field Owner::*field, Value value, More... more) {
  request.*field = static_cast<Field>(value);
  return with(request, more...);
}

// The result of a synchronous request whose payload does not matter.
template <class R, class T>
int32_t resultOf(int32_t (*entry)(const R&, Response<T>*), const R& request) {
  Response<T> response;
  return entry(request, &response);
}

inline constexpr int32_t kBob = kUser + 1;
inline constexpr int32_t kCarol = kUser + 2;
inline constexpr int32_t kDave = kUser + 3;
inline constexpr int32_t kErin = kUser + 4;

// Their account ids are 1002 to 1005, after kAccount's.
inline host::Account accountOf(int32_t userId) {
  const char* const names[] = {"alice", "bob", "carol", "dave", "erin"};
  return {.accountId = kAccount.accountId + (userId - kUser), .onlineId = names[userId - kUser]};
}

inline void addOtherUsers() {
  for (const int32_t userId : {kBob, kCarol, kDave, kErin}) {
    host::addSignedInUser(userId, accountOf(userId));
  }
}

inline int numLive(const std::string& handleKind) { return host::liveHandles()[handleKind]; }

template <class Bytes>
std::string textOfBytes(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

}  // namespace qev::toolkit::zul::test
