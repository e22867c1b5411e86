// The score and storage libraries take optional numbers by address; a request marks them with 0.
#pragma once

#include <cstdint>

#include "qev/platform/online_types.h"

namespace qev::toolkit::zul {

template <class T>
const T* addressUnlessZero(const T& value) {
  return value != 0 ? &value : nullptr;
}

// Points into the request and the payload.
template <class R, class T>
online::FriendsOption friendsOptionOf(const R& request, T& payload) {
  return {.size = sizeof(online::FriendsOption),
          .offset = addressUnlessZero(request.optionValue),
          .total = &payload.optionResult};
}

}  // namespace qev::toolkit::zul
