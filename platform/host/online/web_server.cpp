#include "qev/host/web_server.h"

#include <mutex>
#include <utility>

#include "stand_in.h"
#include "transport.h"

namespace qev::host {
namespace {

constexpr int32_t kStatusNotFound = 404;
constexpr size_t kDefaultMaxReadSize = 16384;

class RouteTransport final : public Transport {
 public:
  void add(web_api::Method method, std::string pathPrefix, WebRoute answer) {
    const std::lock_guard lock(mutex_);
    routes_.push_back(
        {method, std::move(pathPrefix), std::make_shared<WebRoute>(std::move(answer))});
  }

  std::optional<WebReply> exchange(const WebRequest& request, const std::atomic<bool>&) override {
    // Called without the lock: a route may block, or add routes.
    if (const std::shared_ptr<WebRoute> answer = find(request)) {
      return (*answer)(request);
    }
    return WebReply{.status = kStatusNotFound, .body = R"({"error":{"message":"No such route"}})"};
  }

 private:
  struct Route {
    web_api::Method method;
    std::string pathPrefix;
    std::shared_ptr<WebRoute> answer;
  };

  std::shared_ptr<WebRoute> find(const WebRequest& request) {
    const std::lock_guard lock(mutex_);
    const auto route = std::find_if(routes_.rbegin(), routes_.rend(), [&](const Route& candidate) {
      return candidate.method == request.method && request.path.starts_with(candidate.pathPrefix);
    });
    return route == routes_.rend() ? nullptr : route->answer;
  }

  std::mutex mutex_;
  std::vector<Route> routes_;
};

struct Server {
  std::shared_ptr<RouteTransport> routes = std::make_shared<RouteTransport>();
  std::shared_ptr<Transport> transport = routes;
  std::vector<WebRequest> requests;
  size_t maxReadSize = kDefaultMaxReadSize;
};

}  // namespace

std::optional<std::string> WebRequest::query(const std::string& name) const {
  for (size_t mark = path.find('?'); mark != std::string::npos; mark = path.find('&', mark + 1)) {
    const std::string parameter = path.substr(mark + 1, path.find('&', mark + 1) - mark - 1);
    if (parameter.starts_with(name + "=")) {
      return parameter.substr(name.size() + 1);
    }
  }
  return std::nullopt;
}

void addRoute(web_api::Method method, std::string pathPrefix, WebRoute route) {
  lockState<Server>()->routes->add(method, std::move(pathPrefix), std::move(route));
}

void addRoute(web_api::Method method, std::string pathPrefix, WebReply reply) {
  addRoute(method, std::move(pathPrefix),
           [reply = std::move(reply)](const WebRequest&) { return reply; });
}

bool useHttpServer(std::string baseUrl, std::string caFile) {
  std::shared_ptr<Transport> transport = makeHttpTransport(std::move(baseUrl), std::move(caFile));
  if (!transport) {
    return false;
  }
  lockState<Server>()->transport = std::move(transport);
  return true;
}

std::vector<WebRequest> takeWebRequests() {
  return std::exchange(lockState<Server>()->requests, {});
}

void setMaxWebReadSize(size_t size) {
  lockState<Server>()->maxReadSize = std::max<size_t>(size, 1);
}

size_t maxWebReadSize() { return lockState<Server>()->maxReadSize; }

std::optional<WebReply> exchangeWithServer(const WebRequest& request,
                                           const std::atomic<bool>& aborted) {
  lockState<Server>()->requests.push_back(request);
  const std::shared_ptr<Transport> transport = lockState<Server>()->transport;
  return transport->exchange(request, aborted);
}

}  // namespace qev::host
