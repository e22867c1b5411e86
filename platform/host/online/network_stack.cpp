// The network, SSL and HTTP libraries. Only their pools matter: the transports carry the traffic.
#include "pool_table.h"
#include "qev/platform/http.h"
#include "qev/platform/net.h"
#include "qev/platform/ssl.h"
#include "stand_in.h"

namespace qev::host {
namespace {

struct Stack {
  PoolTable net{"net::pool", net::kErrorInvalidArgument, net::kErrorInvalidPool};
  PoolTable ssl{"ssl::context", ssl::kErrorInvalidArgument, ssl::kErrorInvalidContext};
  PoolTable http{"http::context", http::kErrorInvalidArgument, http::kErrorInvalidContext};
};

Stack& stack() { return immortal<Stack>(); }

}  // namespace

bool isHttpContext(int32_t contextId) { return stack().http.contains(contextId); }

}  // namespace qev::host

namespace qev::inline platform::net {

int32_t createPool(const char* name, size_t size) {
  QEV_HOST_ENTER("net::createPool");
  return name == nullptr ? kErrorInvalidArgument : host::stack().net.create(size);
}

int32_t destroyPool(int32_t poolId) {
  QEV_HOST_ENTER_RELIABLE("net::destroyPool");
  return host::stack().net.destroy(poolId);
}

int32_t getPoolStats(int32_t poolId, online::PoolStats* stats) {
  QEV_HOST_ENTER("net::getPoolStats");
  return host::stack().net.getStats(poolId, stats);
}

}  // namespace qev::inline platform::net

namespace qev::inline platform::ssl {

int32_t initialize(size_t poolSize) {
  QEV_HOST_ENTER("ssl::initialize");
  return host::stack().ssl.create(poolSize);
}

int32_t terminate(int32_t contextId) {
  QEV_HOST_ENTER_RELIABLE("ssl::terminate");
  return host::stack().ssl.destroy(contextId);
}

int32_t getPoolStats(int32_t contextId, online::PoolStats* stats) {
  QEV_HOST_ENTER("ssl::getPoolStats");
  return host::stack().ssl.getStats(contextId, stats);
}

}  // namespace qev::inline platform::ssl

namespace qev::inline platform::http {

int32_t initialize(int32_t netPoolId, int32_t sslContextId, size_t poolSize) {
  QEV_HOST_ENTER("http::initialize");
  if (!host::stack().net.contains(netPoolId) || !host::stack().ssl.contains(sslContextId)) {
    return kErrorInvalidArgument;
  }
  return host::stack().http.create(poolSize);
}

int32_t terminate(int32_t contextId) {
  QEV_HOST_ENTER_RELIABLE("http::terminate");
  return host::stack().http.destroy(contextId);
}

int32_t getPoolStats(int32_t contextId, online::PoolStats* stats) {
  QEV_HOST_ENTER("http::getPoolStats");
  return host::stack().http.getStats(contextId, stats);
}

}  // namespace qev::inline platform::http
