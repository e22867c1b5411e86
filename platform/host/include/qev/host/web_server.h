// The other end of the Web API client: routes that answer in process, or a real HTTP server.
//
//   host::addRoute(web_api::Method::kGet, "/v1/users/", {.body = R"({"size":0})"});
//   ... run a request ...
//   EXPECT_EQ(host::takeWebRequests().at(0).path, ...);
//
// To keep a send waiting, hold "web_api::sendRequest" (faults.h); an abort ends the wait.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "qev/host/users.h"
#include "qev/platform/export.h"
#include "qev/platform/web_api.h"

namespace qev::host {

using HttpHeaders = std::map<std::string, std::string>;

struct WebRequest {
  int32_t userId = 0;
  web_api::Method method = web_api::Method::kGet;
  std::string apiGroup{};
  std::string path{};         // with the query, as it was given
  std::string contentType{};  // empty when the request was created without a body
  HttpHeaders headers{};
  std::string body{};

  // The value of a query parameter, still percent-encoded.
  QEV_EXPORT std::optional<std::string> query(const std::string& name) const;
};

struct WebReply {
  int32_t status = 200;
  std::string body{};
  HttpHeaders headers{};
};

// Runs on the thread that sends the request.
using WebRoute = std::function<WebReply(const WebRequest&)>;

// Answers the requests whose path starts with `pathPrefix`. The route added last wins, and a
// request that no route takes gets a 404 reply.
QEV_EXPORT void addRoute(web_api::Method method, std::string pathPrefix, WebRoute route);
QEV_EXPORT void addRoute(web_api::Method method, std::string pathPrefix, WebReply reply);

// Sends every request to `baseUrl` followed by its path, instead of to the routes. Certificates
// are verified, against `caFile` when one is given, and redirects are not followed. The group and
// the user travel in the headers X-Api-Group and X-User-Id. False when built without libcurl.
QEV_EXPORT bool useHttpServer(std::string baseUrl, std::string caFile = {});

// The requests sent since the last call, oldest first.
QEV_EXPORT std::vector<WebRequest> takeWebRequests();

// The most bytes that one read of a reply gives; 16 KiB to begin with.
QEV_EXPORT void setMaxWebReadSize(size_t size);

struct PushEvent {
  struct ExtendedData {
    std::string key;
    std::string data;
  };

  std::string dataType{};
  std::optional<Account> to{};
  std::optional<Account> from{};
  std::optional<std::string> data{};
  std::vector<ExtendedData> extendedData{};
};

// Hands the event to each callback of the user whose filter names its data type, on another thread
// and with texts that are not terminated. Returns how many ran, once they have.
QEV_EXPORT size_t sendPushEvent(int32_t userId, const PushEvent& event);

// A push-event filter that exists now.
struct PushFilter {
  std::string serviceName;
  uint32_t serviceLabel = 0;
  std::map<std::string, std::vector<std::string>> extendedKeysByDataType;
};
QEV_EXPORT std::vector<PushFilter> pushFilters();

}  // namespace qev::host
