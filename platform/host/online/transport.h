// How the Web API client reaches a server.
#pragma once

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "qev/host/web_server.h"

namespace qev::host {

class Transport {
 public:
  virtual ~Transport() = default;

  // Nothing when no whole reply arrived. Another thread may set `aborted` meanwhile.
  virtual std::optional<WebReply> exchange(const WebRequest& request,
                                           const std::atomic<bool>& aborted) = 0;
};

// Null when the host platform was built without libcurl.
std::shared_ptr<Transport> makeHttpTransport(std::string baseUrl, std::string caFile);

// Records the request and hands it to the transport that the program chose.
std::optional<WebReply> exchangeWithServer(const WebRequest& request,
                                           const std::atomic<bool>& aborted);

size_t maxWebReadSize();

inline bool isSameHeaderName(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](unsigned char a, unsigned char b) {
    return std::tolower(a) == std::tolower(b);
  });
}

}  // namespace qev::host
